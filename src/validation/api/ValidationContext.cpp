/*
 * Creates the context that owns the validation state and gives its move operations and destructor
 * their bodies. Creation takes the provider out of the asset source, refuses an empty one as
 * invalid input, and otherwise moves it into a new Impl.
 */
#include "validation/api/ValidationContextImpl.h"

#include "validation/api/AssetSourceImpl.h"
#include "validation/api/ValidationErrors.h"

#include <utility>

namespace vantorel {

ValidationContext::ValidationContext(std::unique_ptr<Impl> impl) noexcept : impl_(std::move(impl)) {}
// Moves and destruction are defaulted here, where Impl is a complete type, because unique_ptr
// cannot delete an incomplete one.
ValidationContext::ValidationContext(ValidationContext&&) noexcept = default;
ValidationContext& ValidationContext::operator=(ValidationContext&&) noexcept = default;
ValidationContext::~ValidationContext() = default;

Result<ValidationContext> CreateValidationContext(AssetSource source) noexcept
{
    using Created = Result<ValidationContext>;
    return detail::GuardValidation<Created>(
        [&]() -> Created {
            // Tested before it is moved into Impl, so no context is built around an empty
            // provider.
            AssetProvider provider = detail::PhysicsSandboxAssetSourceAccess::Take(source);
            if (!provider) {
                return Created::Failure(detail::MakeError(
                    ValidationErrorCategory::InvalidInput, ValidationErrorCode::AssetSourceUnavailable,
                    ValidationStage::ContextCreation, ValidationFailureReason::InvalidAssetSource, {},
                    "asset source is moved-from or invalid"));
            }
            return Created::Success(ValidationContext(std::make_unique<ValidationContext::Impl>(std::move(provider))));
        },
        ValidationStage::ContextCreation, {}, "allocation failed while creating validation context",
        "unexpected validation context creation failure");
}

}  // namespace vantorel
