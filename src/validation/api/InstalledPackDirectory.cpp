#include "engine/resources/system/SystemFileOperations.h"
#include "validation/api/ValidationErrors.h"
#include "vantorel/validation/AssetSource.h"

#include <filesystem>
#include <string>
#include <utility>

namespace vantorel {

namespace installed_pack_directory_detail {

// Reads "<directory>/<identifier>"; a missing or unreadable file gives no
// bytes, which the caller reports with its own missing reason.
Result<AssetBytes> ReadInstalledAsset(const std::filesystem::path& directory, const AssetRequest& request)
{
    if (!IsNormalizedAssetIdentifier(request.identifier)) {
        ValidationError error = detail::MakeError(ValidationErrorCategory::InvalidInput,
                                                  ValidationErrorCode::InvalidArgument, ValidationStage::AssetLoading,
                                                  ValidationFailureReason::InvalidAssetIdentifier, {},
                                                  "asset identifier is not relative");
        error.relatedAsset = request.identifier;
        return Result<AssetBytes>::Failure(std::move(error));
    }
    const std::u8string identifier(request.identifier.begin(), request.identifier.end());
    AssetBytes bytes;
    dodo::platform::SystemFileOperations::ReadWholeFile(directory / std::filesystem::path(identifier), bytes);
    return Result<AssetBytes>::Success(std::move(bytes));
}

}  // namespace installed_pack_directory_detail

Result<AssetSource> OpenInstalledPackDirectory(std::string_view directory) noexcept
{
    using Opened = Result<AssetSource>;
    return detail::GuardValidation<Opened>(
        [&]() -> Opened {
            if (directory.empty()) {
                return Opened::Failure(detail::MakeError(
                    ValidationErrorCategory::InvalidInput, ValidationErrorCode::InvalidArgument,
                    ValidationStage::ContextCreation, ValidationFailureReason::EmptyInstalledPackDirectory, {},
                    "installed pack directory is empty"));
            }
            std::filesystem::path root(std::u8string(directory.begin(), directory.end()));
            return CreateAssetSource([root = std::move(root)](const AssetRequest& request) {
                return installed_pack_directory_detail::ReadInstalledAsset(root, request);
            });
        },
        ValidationStage::ContextCreation, {}, "allocation failed while opening installed pack directory",
        "unexpected installed pack directory failure");
}

}  // namespace vantorel
