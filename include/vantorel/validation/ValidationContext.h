#pragma once

#include "vantorel/validation/AssetSource.h"

#include <memory>

namespace vantorel {

namespace detail {
struct ValidationState;
struct ValidationContextAccess;
}  // namespace detail

// The move-only handle that owns an asset provider with the caches of
// everything decoded from it (key catalog, packs, repositories, vehicles).
// One thread at a time; nothing is evicted until it is destroyed.
class ValidationContext {
public:
    struct Impl;

    explicit ValidationContext(std::unique_ptr<Impl> impl) noexcept;
    ValidationContext(ValidationContext&&) noexcept;
    ValidationContext& operator=(ValidationContext&&) noexcept;
    ValidationContext(const ValidationContext&) = delete;
    ValidationContext& operator=(const ValidationContext&) = delete;
    ~ValidationContext();

private:
    friend struct detail::ValidationContextAccess;

    std::unique_ptr<Impl> impl_;
};

// Takes the source's provider; the source is empty afterwards.
Result<ValidationContext> CreateValidationContext(AssetSource source) noexcept;

}  // namespace vantorel
