#include "engine/resources/system/SystemFileOperations.h"
#include "validation/api/ValidationErrors.h"
#include "vantorel/validation/AssetSource.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace vantorel {

namespace installed_pack_directory_detail {

// Reads "<directory>/<identifier>"; a missing or unreadable file gives no
// bytes, which the caller reports with its own missing reason. What is no
// regular file, or more than the caller takes, is refused unread.
Result<AssetBytes> ReadInstalledAsset(const std::filesystem::path& directory, const AssetRequest& request)
{
    using dodo::platform::WholeFileRead;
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
    const WholeFileRead read = dodo::platform::SystemFileOperations::ReadWholeFile(
        directory / std::filesystem::path(identifier), request.maximumSize, bytes);
    if (read == WholeFileRead::NotRegularFile || read == WholeFileRead::TooLarge) {
        const std::string diagnostic =
            std::string("installed asset is ") + dodo::platform::WholeFileReadReason(read);
        ValidationError error = detail::MakeError(ValidationErrorCategory::Asset,
                                                  ValidationErrorCode::AssetLoadingFailed,
                                                  ValidationStage::AssetLoading,
                                                  ValidationFailureReason::AssetProviderFailed, {}, diagnostic.c_str());
        error.relatedAsset = request.identifier;
        return Result<AssetBytes>::Failure(std::move(error));
    }
    return Result<AssetBytes>::Success(std::move(bytes));
}

// The directory's canonical form; none when it cannot be resolved or is
// not a directory, so a mistyped path fails here rather than as missing packs.
Result<std::filesystem::path> ResolveDirectory(std::string_view directory)
{
    const std::filesystem::path given(std::u8string(directory.begin(), directory.end()));
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::canonical(given, error);
    if (error || !std::filesystem::is_directory(canonical, error)) {
        return Result<std::filesystem::path>::Failure(detail::MakeError(
            ValidationErrorCategory::InvalidInput, ValidationErrorCode::AssetSourceUnavailable,
            ValidationStage::ContextCreation, ValidationFailureReason::InvalidAssetSource, {},
            "installed pack directory could not be resolved safely"));
    }
    return Result<std::filesystem::path>::Success(std::move(canonical));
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
            Result<std::filesystem::path> resolved = detail::GuardValidation<Result<std::filesystem::path>>(
                [&] { return installed_pack_directory_detail::ResolveDirectory(directory); },
                ValidationStage::ContextCreation, {}, "allocation failed while resolving installed pack directory",
                "unexpected failure while resolving installed pack directory");
            if (!resolved) {
                return Opened::Failure(std::move(resolved).Error());
            }
            return CreateAssetSource([root = std::move(resolved).Value()](const AssetRequest& request) {
                return installed_pack_directory_detail::ReadInstalledAsset(root, request);
            });
        },
        ValidationStage::ContextCreation, {}, "allocation failed while creating native asset source",
        "unexpected failure while creating native asset source");
}

}  // namespace vantorel
