/*
 * Wraps a caller's asset provider in a movable AssetSource and defines which asset identifiers
 * count as normalized. CreateAssetSource refuses an empty provider, then moves the callable into a
 * heap-held Impl. PhysicsSandboxAssetSourceAccess::Take later moves it out again and leaves the
 * source empty, so a provider has one holder at a time.
 */
#include "validation/api/AssetSourceImpl.h"

#include "validation/api/ValidationErrors.h"

#include <utility>

namespace vantorel {

AssetSource::AssetSource(std::unique_ptr<Impl> impl) noexcept : impl_(std::move(impl)) {}
// Defaulted here because deleting a unique_ptr to Impl needs the complete type, which
// AssetSourceImpl.h supplies.
AssetSource::AssetSource(AssetSource&&) noexcept = default;
AssetSource& AssetSource::operator=(AssetSource&&) noexcept = default;
AssetSource::~AssetSource() = default;

bool IsNormalizedAssetIdentifier(std::string_view identifier) noexcept
{
    if (identifier.empty() || identifier.front() == '/' || identifier.back() == '/') {
        return false;
    }
    // A backslash separates directories on Windows, and a NUL would cut the name short wherever it
    // is passed on as a C string.
    if (identifier.find('\\') != std::string_view::npos || identifier.find('\0') != std::string_view::npos) {
        return false;
    }
    const auto isAsciiLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    // A drive prefix such as "C:pack" has no leading slash, so the first test lets it through.
    if (identifier.size() >= 2 && isAsciiLetter(identifier[0]) && identifier[1] == ':') {
        return false;
    }
    std::size_t begin = 0;
    // For "a/b" the segments start at 0 and 2; the last one sets begin to 4, past the size of 3,
    // which ends the loop. "a//b" fails on the empty segment at 2.
    while (begin <= identifier.size()) {
        std::size_t end = identifier.find('/', begin);
        if (end == std::string_view::npos) {
            end = identifier.size();
        }
        const std::string_view segment = identifier.substr(begin, end - begin);
        if (segment.empty() || segment == "." || segment == "..") {
            return false;
        }
        begin = end + 1;
    }
    return true;
}

Result<AssetSource> CreateAssetSource(AssetProvider provider) noexcept
{
    using Created = Result<AssetSource>;
    return detail::GuardValidation<Created>(
        [&]() -> Created {
            if (!provider) {
                return Created::Failure(detail::MakeError(
                    ValidationErrorCategory::InvalidInput, ValidationErrorCode::InvalidArgument,
                    ValidationStage::ContextCreation, ValidationFailureReason::InvalidAssetProvider, {},
                    "asset provider is empty"));
            }
            auto impl = std::make_unique<AssetSource::Impl>();
            impl->provider = std::move(provider);
            return Created::Success(AssetSource(std::move(impl)));
        },
        ValidationStage::ContextCreation, {}, "allocation failed while creating asset source",
        "unexpected asset source creation failure");
}

namespace detail {

AssetProvider PhysicsSandboxAssetSourceAccess::Take(AssetSource& source)
{
    // A moved-from source, or one already taken from, holds no Impl.
    if (!source.impl_) {
        return {};
    }
    AssetProvider provider = std::move(source.impl_->provider);
    source.impl_.reset();
    return provider;
}

}  // namespace detail

}  // namespace vantorel
