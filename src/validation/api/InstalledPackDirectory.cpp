/*
 * Turns a directory of installed packs into an AssetSource whose provider reads or maps files
 * below that directory. OpenInstalledPackDirectory resolves the directory once and stores its
 * canonical path as the provider's root. Each request then has its identifier checked, is joined
 * to the root and goes to the platform layer with the caller's size limit. Reading and mapping
 * share the same identifier check and the same refusal rule, so both report a bad request alike.
 */
#include "engine/resources/system/MappedFile.h"
#include "engine/resources/system/SystemFileOperations.h"
#include "validation/api/InstalledPackDirectoryProvider.h"
#include "validation/api/ValidationErrors.h"
#include "vantorel/validation/AssetSource.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace vantorel {

namespace installed_pack_directory_detail {

// The identifier is attached so that the caller can tell which of several requested assets failed.
ValidationError AssetError(const AssetRequest& request, const std::string& diagnostic, ValidationFailureReason reason)
{
    ValidationError error = detail::MakeError(ValidationErrorCategory::Asset, ValidationErrorCode::AssetLoadingFailed,
                                              ValidationStage::AssetLoading, reason, {}, diagnostic.c_str());
    error.relatedAsset = request.identifier;
    return error;
}

// Gives no value when the identifier may be used. This has to run before AssetPath, because
// joining an absolute path with the root would replace the root, and ".." segments would climb out
// of it.
std::optional<ValidationError> RefusedIdentifier(const AssetRequest& request)
{
    if (IsNormalizedAssetIdentifier(request.identifier)) {
        return std::nullopt;
    }
    ValidationError error = detail::MakeError(ValidationErrorCategory::InvalidInput,
                                              ValidationErrorCode::InvalidArgument, ValidationStage::AssetLoading,
                                              ValidationFailureReason::InvalidAssetIdentifier, {},
                                              "asset identifier is not relative");
    error.relatedAsset = request.identifier;
    return error;
}

// Expects an identifier that RefusedIdentifier has accepted. Its bytes are taken as UTF-8 through
// u8string; a plain char string would be read in the platform's native narrow encoding, which on
// Windows need not be UTF-8.
std::filesystem::path AssetPath(const std::filesystem::path& root, const AssetRequest& request)
{
    return root / std::filesystem::path(std::u8string(request.identifier.begin(), request.identifier.end()));
}

// A missing or unreadable file gives no bytes, which the caller reports
// with its own missing reason. What is no regular file, or more than the
// caller takes, is refused unread.
std::optional<ValidationError> Refusal(const AssetRequest& request, dodo::platform::WholeFileRead read)
{
    using dodo::platform::WholeFileRead;
    // OpenFailed and ReadFailed pass here together with Read, so no refusal does not mean that the
    // file was read.
    if (read != WholeFileRead::NotRegularFile && read != WholeFileRead::TooLarge) {
        return std::nullopt;
    }
    return AssetError(request, std::string("installed asset is ") + dodo::platform::WholeFileReadReason(read),
                      ValidationFailureReason::AssetProviderFailed);
}

// The directory's canonical form; none when it cannot be resolved or is
// not a directory, so a mistyped path fails here rather than as missing packs.
Result<std::filesystem::path> ResolveDirectory(std::string_view directory)
{
    const std::filesystem::path given(std::u8string(directory.begin(), directory.end()));
    std::error_code error;
    // The canonical path is absolute with symbolic links resolved, so a later change of working
    // directory does not move the root. It also requires the path to exist, and the error_code
    // overload reports a missing one without throwing.
    std::filesystem::path canonical = std::filesystem::canonical(given, error);
    // The directory test runs only if canonical succeeded, and it reuses the same error_code; a
    // failing query returns false and so ends in the same refusal.
    if (error || !std::filesystem::is_directory(canonical, error)) {
        return Result<std::filesystem::path>::Failure(detail::MakeError(
            ValidationErrorCategory::InvalidInput, ValidationErrorCode::AssetSourceUnavailable,
            ValidationStage::ContextCreation, ValidationFailureReason::InvalidAssetSource, {},
            "installed pack directory could not be resolved safely"));
    }
    return Result<std::filesystem::path>::Success(std::move(canonical));
}

}  // namespace installed_pack_directory_detail

namespace detail {

// Success with empty bytes is a possible outcome: it stands for a file that is missing or could
// not be read, and the caller has to test for it.
Result<AssetBytes> InstalledPackDirectoryProvider::operator()(const AssetRequest& request) const
{
    using namespace installed_pack_directory_detail;
    if (std::optional<ValidationError> refused = RefusedIdentifier(request)) {
        return Result<AssetBytes>::Failure(std::move(*refused));
    }
    AssetBytes bytes;
    const auto read = dodo::platform::SystemFileOperations::ReadWholeFile(AssetPath(root, request),
                                                                          request.maximumSize, bytes);
    if (std::optional<ValidationError> refused = Refusal(request, read)) {
        return Result<AssetBytes>::Failure(std::move(*refused));
    }
    return Result<AssetBytes>::Success(std::move(bytes));
}

// A returned value is the refusal. No value covers both a mapped file and a missing one, so the
// caller must check whether the mapping is empty before using it.
std::optional<ValidationError> InstalledPackDirectoryProvider::Map(const AssetRequest& request,
                                                                   dodo::platform::MappedFile& file) const
{
    using namespace installed_pack_directory_detail;
    if (std::optional<ValidationError> refused = RefusedIdentifier(request)) {
        return refused;
    }
    return Refusal(request, dodo::platform::MapWholeFile(AssetPath(root, request),
                                                                               request.maximumSize, file));
}

}  // namespace detail

Result<AssetSource> OpenInstalledPackDirectory(std::string_view directory) noexcept
{
    using Opened = Result<AssetSource>;
    // The outer guard covers building the source, while the inner one around ResolveDirectory
    // gives failures during resolution their own diagnostic text.
    return detail::GuardValidation<Opened>(
        [&]() -> Opened {
            // Tested first so that an empty argument gets its own reason instead of the general
            // one from ResolveDirectory.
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
            // The error is passed on unchanged, so a refusal by ResolveDirectory keeps its
            // AssetSourceUnavailable code.
            if (!resolved) {
                return Opened::Failure(std::move(resolved).Error());
            }
            // The provider owns the resolved path, so the source does not depend on the caller's
            // directory string after this call.
            return CreateAssetSource(detail::InstalledPackDirectoryProvider{std::move(resolved).Value()});
        },
        ValidationStage::ContextCreation, {}, "allocation failed while creating native asset source",
        "unexpected failure while creating native asset source");
}

}  // namespace vantorel
