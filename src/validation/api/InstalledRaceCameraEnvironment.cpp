/*
 * Builds a race camera environment from the camera files that an installed pack refers to. Load
 * checks the arguments, decodes packlist.dat into a key catalog, maps the environment's pack and
 * opens it with that catalog. It then finds the first vehicle item in the pack, walks the files
 * this item references and decodes those of a camera class into one EnvironmentConfig, from which
 * the factory creates the result. The public function wraps Load and turns exceptions into errors.
 */
#include "vantorel/validation/InstalledRaceCameraEnvironment.h"

#include "engine/camera/EnvironmentConfig.h"
#include "engine/camera/RaceCameraEnvironmentFactory.h"
#include "engine/resources/system/MappedFile.h"
#include "engine/resources/system/SystemFileOperations.h"
#include "format/archive/ids/GameIds.h"
#include "format/assets/AssetFileLimits.h"
#include "format/camera/RaceCameraGbx.h"
#include "format/pack/CPlugFilePack.h"
#include "format/pack/InstalledPackKeyCatalog.h"
#include "format/pack/PackLayout.h"
#include "format/pack/PackReferencedFiles.h"
#include "validation/api/ValidationErrors.h"
#include "validation/api/ValidationState.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

namespace installed_race_camera_environment_detail {

using detail::InvalidPackReason;
using detail::MissingPackReason;

using camera::RaceCameraEnvironment;
using camera::detail::EnvironmentConfig;
using Loaded = Result<RaceCameraEnvironment>;

// The accepted names are also the file stems of the packs: "Alpine" leads to "Alpine.pak". The
// comparison in Load is exact, so "alpine" is refused, and no caller text outside this list
// reaches a pack path.
constexpr std::array<std::string_view, 7> EnvironmentNames = {"Alpine", "Speed", "Rally", "Island",
                                                              "Coast",  "Bay",   "Vudiriz"};
constexpr std::string_view CatalogFileName = "packlist.dat";

// The related asset may be the catalog, the pack or a path inside the pack, whichever the failing
// step was working on.
ValidationError AssetError(ValidationFailureReason reason, std::string_view relatedAsset, const char* diagnostic)
{
    ValidationError error = detail::MakeError(ValidationErrorCategory::Asset, ValidationErrorCode::AssetLoadingFailed,
                                              ValidationStage::AssetLoading, reason, {}, diagnostic);
    error.relatedAsset = relatedAsset;
    return error;
}

// For arguments refused before any file is opened, hence the context creation stage instead of
// asset loading.
ValidationError ArgumentError(ValidationFailureReason reason, std::string_view relatedAsset, const char* diagnostic)
{
    ValidationError error = detail::MakeError(ValidationErrorCategory::InvalidInput,
                                              ValidationErrorCode::InvalidArgument, ValidationStage::ContextCreation,
                                              reason, {}, diagnostic);
    error.relatedAsset = relatedAsset;
    return error;
}

// Empty when the file cannot be read, is no regular file or is larger than
// its format allows.
std::vector<u8> ReadInstalledFile(const std::filesystem::path& path, u64 maximumSize)
{
    std::vector<u8> bytes;
    // The result is dropped on purpose: the caller treats every failure as an empty file and
    // reports one missing reason.
    dodo::platform::SystemFileOperations::ReadWholeFile(path, maximumSize, bytes);
    return bytes;
}

// Decodes one camera file into the assembled settings; the failure text, or
// none on success.
std::optional<std::string> AddCameraResource(const CPlugFilePack& pack, const DodoFormat::PackReferencedFile& file,
                                             EnvironmentConfig& assembled)
{
    std::vector<u8> bytes;
    EnvironmentConfig decoded;
    std::string message;
    // Parsing runs only after the extraction succeeded. If the extraction fails, message stays
    // empty and the general text at the end is returned.
    const bool read = pack.ReadFileWithReferences(file.path, bytes, DodoFormat::MaxRaceCameraFileBytes) &&
                      DodoFormat::ParseRaceCameraGbx(bytes.data(), bytes.size(), &decoded, &message);
    // The file's own root class must be the one the pack's table gives.
    const auto add = [&](auto& settings, auto& resources, auto& decodedSettings) -> bool {
        // Each case passes the decoded slot of its own class. If the table says Race2Camera but
        // the file decodes as a race camera, decoded.race2 is empty and the file is rejected.
        if (!read || !decodedSettings) {
            return false;
        }
        // The copy must come before the move below, which leaves decodedSettings in a moved-from
        // state. With two files A and B of one class, the settings end up as B while the resources
        // keep A and B in order.
        settings = *decodedSettings;
        resources.push_back({file.referenceName, std::move(*decodedSettings)});
        return true;
    };
    bool added = false;
    switch (file.classId) {
    case DodoFormat::GameIds::RaceCamera::ClassId:
        added = add(assembled.race, assembled.raceResources, decoded.race);
        break;
    case DodoFormat::GameIds::Race2Camera::ClassId:
        added = add(assembled.race2, assembled.race2Resources, decoded.race2);
        break;
    case DodoFormat::GameIds::Race3Camera::ClassId:
        added = add(assembled.race3, assembled.race3Resources, decoded.race3);
        break;
    // Load filters with IsCameraClass first. Any other class would leave added false and return a
    // failure text.
    default:
        break;
    }
    if (added) {
        return std::nullopt;
    }
    return message.empty() ? "race-camera GBX could not be extracted or its root class differs from the pack index"
                           : message;
}

// Must name the same classes as the switch in AddCameraResource; one listed only here would make
// the whole load fail.
bool IsCameraClass(u32 classId)
{
    namespace ids = DodoFormat::GameIds;
    return classId == ids::RaceCamera::ClassId || classId == ids::Race2Camera::ClassId ||
           classId == ids::Race3Camera::ClassId;
}

Loaded Load(std::string_view packsDirectory, std::string_view environmentName)
{
    // Both arguments are checked before any disk access, so a wrong argument is not reported as a
    // missing file.
    if (packsDirectory.empty()) {
        return Loaded::Failure(ArgumentError(ValidationFailureReason::EmptyInstalledPackDirectory, {},
                                             "installed pack directory is empty"));
    }
    if (std::find(EnvironmentNames.begin(), EnvironmentNames.end(), environmentName) == EnvironmentNames.end()) {
        return Loaded::Failure(ArgumentError(ValidationFailureReason::UnsupportedMapEnvironmentIdentifier,
                                             environmentName, "unsupported race camera environment"));
    }
    // The directory text is taken as UTF-8, whatever the platform's narrow encoding is.
    const std::filesystem::path directory(std::u8string(packsDirectory.begin(), packsDirectory.end()));

    const std::vector<u8> catalogBytes =
        ReadInstalledFile(directory / CatalogFileName, DodoFormat::PackLayout::MaxCatalogFileSize);
    if (catalogBytes.empty()) {
        return Loaded::Failure(AssetError(ValidationFailureReason::PacklistMissing, CatalogFileName,
                                          "required installed-pack asset is empty or unavailable"));
    }
    DodoFormat::InstalledPackKeyCatalog catalog;
    // The catalog has to be decoded before the pack, since OpenFromMemory takes it as an argument.
    if (!catalog.LoadFromMemory(catalogBytes.data(), catalogBytes.size())) {
        return Loaded::Failure(AssetError(ValidationFailureReason::InstalledPackInvalid, CatalogFileName,
                                          "could not authenticate or decode packlist.dat"));
    }

    const std::string packName(environmentName);
    const std::string packFileName = packName + ".pak";
    // Mapped: the cameras take a few entries of a pack that may be large.
    dodo::platform::MappedFile packBytes;
    const dodo::platform::WholeFileRead packRead = dodo::platform::MapWholeFile(
        directory / packFileName, DodoFormat::PackLayout::MaxPackFileSize, packBytes);
    // Only these two outcomes are reported as provider failures. A pack that could not be opened
    // or read shows up as an empty mapping and gets the missing reason below.
    if (packRead == dodo::platform::WholeFileRead::TooLarge ||
        packRead == dodo::platform::WholeFileRead::NotRegularFile) {
        // Held in a named string so that the pointer from c_str stays valid while the error is
        // built.
        const std::string diagnostic =
            std::string("installed asset is ") + dodo::platform::WholeFileReadReason(packRead);
        return Loaded::Failure(AssetError(ValidationFailureReason::AssetProviderFailed, packFileName,
                                          diagnostic.c_str()));
    }
    if (packBytes.empty()) {
        return Loaded::Failure(AssetError(MissingPackReason(packName), packFileName,
                                          "required installed-pack asset is empty or unavailable"));
    }
    // Declared after packBytes and therefore destroyed before it, so the mapping outlasts the pack
    // opened on it.
    CPlugFilePack pack;
    if (!pack.OpenFromMemory(packBytes.data(), packBytes.size(), catalog, packName.c_str())) {
        return Loaded::Failure(
            AssetError(InvalidPackReason(packName), packFileName, "could not decode the selected installed pack"));
    }

    EnvironmentConfig assembled;
    assembled.sourceName = packFileName;
    std::string collectorPath;
    std::optional<std::vector<DodoFormat::PackReferencedFile>> referenced;
    // Only the first vehicle item is followed. Without one, referenced stays unset and the load
    // ends with the missing camera error.
    if (DodoFormat::FindFirstPackFileOfClass(pack, DodoFormat::GameIds::VehicleItem::ClassId, collectorPath)) {
        referenced = DodoFormat::ListPackReferencedFiles(pack, collectorPath, DodoFormat::MaxAssetFileBytes);
    }
    bool decodedAny = false;
    // Gives the loop an empty list when nothing was found. Both sides of the conditional are
    // existing vectors, so the list is not copied and outlives the loop.
    const std::vector<DodoFormat::PackReferencedFile> none;
    for (const DodoFormat::PackReferencedFile& file : referenced ? *referenced : none) {
        if (!IsCameraClass(file.classId)) {
            continue;
        }
        // One camera that fails to decode fails the whole load, so a partly filled environment is
        // not returned.
        if (const std::optional<std::string> failure = AddCameraResource(pack, file, assembled)) {
            return Loaded::Failure(AssetError(InvalidPackReason(packName), file.path, failure->c_str()));
        }
        decodedAny = true;
    }
    // Reached when there is no vehicle item, when its references could not be listed, or when none
    // of them is of a camera class.
    if (!decodedAny) {
        return Loaded::Failure(AssetError(ValidationFailureReason::RequiredAssetMissing, packFileName,
                                          "no supported camera profile was decoded"));
    }
    return Loaded::Success(camera::detail::RaceCameraEnvironmentFactory::Create(std::move(assembled)));
}

}  // namespace installed_race_camera_environment_detail

Result<camera::RaceCameraEnvironment> LoadInstalledRaceCameraEnvironment(std::string_view packsDirectory,
                                                                          std::string_view environmentName) noexcept
{
    using installed_race_camera_environment_detail::Loaded;
    // The function is noexcept, so an exception leaving it would end the process. Running out of
    // memory is caught first to keep its own error apart from the general one.
    try {
        return installed_race_camera_environment_detail::Load(packsDirectory, environmentName);
    } catch (const std::bad_alloc&) {
        return Loaded::Failure(
            detail::AllocationError(ValidationStage::AssetLoading, {}, "allocation failed while loading race cameras"));
    } catch (...) {
        // The door: any other escape becomes the public internal error.
        return Loaded::Failure(detail::MakeError(ValidationErrorCategory::Internal,
                                                 ValidationErrorCode::UnexpectedFailure, ValidationStage::AssetLoading,
                                                 ValidationFailureReason::UnexpectedFailure, {},
                                                 "unexpected race camera loading failure"));
    }
}

}  // namespace vantorel
