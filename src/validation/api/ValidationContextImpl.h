/*
 * Joins the public context to its internal state: Impl owns the state built from the provider, and
 * ValidationContextAccess lends out a pointer that the context keeps owning.
 */
#pragma once

#include "validation/api/ValidationState.h"
#include "vantorel/validation/ValidationContext.h"

namespace vantorel {

struct ValidationContext::Impl {
    explicit Impl(AssetProvider provider) : state(std::move(provider)) {}

    detail::ValidationState state;
};

namespace detail {

struct ValidationContextAccess {
    // Null for a moved-from context.
    static ValidationState* State(ValidationContext& context) noexcept
    {
        return context.impl_ ? &context.impl_->state : nullptr;
    }
};

}  // namespace detail

}  // namespace vantorel
