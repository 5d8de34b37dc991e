/*
 * Loads and caches the installed-pack assets that a replay's route asks for. PrepareAssets is the
 * widest entry: it gathers the map and decoration repositories and the vehicle definitions, which
 * rest on decoded packs, which in turn rest on the key catalog from packlist.dat. Each layer below
 * it looks in ValidationState first and stores an entry only once it is complete, so a failed step
 * is tried again by a later call. The pointers handed out belong to the state and must not outlive
 * it. Nothing here takes a lock, so calls on one state must not overlap.
 */
#include "validation/api/ValidationState.h"

#include "format/archive/CSystemArchiveNod.h"
#include "format/asset_repository/InstalledPackAssetRepository.h"
#include "format/assets/vehicle_assets/DefaultVehiclePackArchive.h"
#include "format/pack/CPlugFilePack.h"
#include "format/pack/InstalledPackKeyCatalog.h"
#include "format/pack/PackLayout.h"
#include "format/static_solid/vehicle_solid/DefaultVehicleSolidArchive.h"
#include "validation/api/InstalledPackDirectoryProvider.h"
#include "validation/api/ValidationErrors.h"
#include "validation/planning/ReplayAssetRoute.h"

#include <algorithm>
#include <new>
#include <optional>
#include <utility>

namespace vantorel::detail {

namespace validation_state_detail {

// Serves both as the identifier the provider is asked for and as the asset named in errors.
constexpr std::string_view PacklistIdentifier = "packlist.dat";

// Fixes the category, code and stage of an asset failure and leaves the reason and text to the
// caller. MakeError has no parameter for the asset, so it is set afterwards.
ValidationError AssetError(ValidationFailureReason reason, const ReplayIdentity& replay, std::string relatedAsset,
                           const char* diagnostic)
{
    ValidationError error = MakeError(ValidationErrorCategory::Asset, ValidationErrorCode::AssetLoadingFailed,
                                      ValidationStage::AssetLoading, reason, replay, diagnostic);
    error.relatedAsset = std::move(relatedAsset);
    return error;
}

// Gives the identifier the provider is asked for: the pack name Vudiriz becomes Vudiriz.pak. The
// caches are keyed by the name without the suffix.
std::string PackFileName(std::string_view packName)
{
    std::string name(packName);
    name += ".pak";
    return name;
}

// Calls the provider and turns what it throws into a failed result, so that LoadRequiredAsset has
// one kind of failure to handle. An error the provider returns by itself passes through unchanged.
Result<AssetBytes> CallProvider(const AssetProvider& provider, std::string_view identifier, u64 maximumSize,
                                const ReplayIdentity& replay)
{
    try {
        // Built inside the try, so running out of memory while copying the identifier is reported
        // the same way as running out inside the provider.
        AssetRequest request;
        request.identifier = std::string(identifier);
        request.maximumSize = maximumSize;
        return provider(request);
    } catch (const std::bad_alloc&) {
        // Running out of memory keeps its own code and not that of a failed asset;
        // ValidationErrorExitCode then gives 5 instead of 69.
        ValidationError error = AllocationError(ValidationStage::AssetLoading, replay, "allocation failed in asset provider");
        error.relatedAsset = identifier;
        return Result<AssetBytes>::Failure(std::move(error));
    } catch (...) {
        // The asset provider is the caller's callback: whatever it throws fails the asset.
        return Result<AssetBytes>::Failure(AssetError(ValidationFailureReason::AssetProviderFailed, replay,
                                                      std::string(identifier),
                                                      "asset provider threw an unexpected exception"));
    }
}

// Runs one caching step; running out of memory in it is reported with the
// step's own text.
template <typename ResultType, typename Step>
ResultType CachingStep(const ReplayIdentity& replay, const char* allocationDiagnostic, Step&& step)
{
    // Only bad_alloc is translated; another exception goes on to the caller. An entry the step was
    // building is held by its local unique_ptr until it is cached, so it is freed on the way out.
    try {
        return step();
    } catch (const std::bad_alloc&) {
        return ResultType::Failure(AllocationError(ValidationStage::AssetLoading, replay, allocationDiagnostic));
    }
}

// Finds a cache entry by its exact, case-sensitive name, or gives null. The vector holds
// unique_ptrs, so the returned address stays good when a later push_back moves the vector's
// storage.
template <typename Entry>
Entry* FindByPackName(const std::vector<std::unique_ptr<Entry>>& entries, std::string_view packName)
{
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const std::unique_ptr<Entry>& entry) { return entry->packName == packName; });
    return found != entries.end() ? found->get() : nullptr;
}

// A repository that cannot open its pack is none.
std::unique_ptr<DodoFormat::ReplayAssetRepository> OpenReplayAssetRepository(
    const CachedInstalledPack& pack, const DodoFormat::InstalledPackKeyCatalog& keys, std::string_view packName)
{
    auto repository = std::make_unique<DodoFormat::InstalledPackAssetRepository>(pack.Data(), pack.Size(), keys,
                                                                                 std::string(packName));
    // A constructor has no result to return, so a null LoadedPack is how a failure to open shows.
    // PreparePackAssets turns the null returned here into AssetRepositoryUnavailable.
    if (repository->LoadedPack() == nullptr) {
        return nullptr;
    }
    return repository;
}

}  // namespace validation_state_detail

// Every door operation that reads assets holds one of these.
ValidationState::ValidationState(AssetProvider assetProvider) : provider(std::move(assetProvider))
{
    // Done while the state is built, and so before the functions below can read a pack through it.
    CSystemArchiveNod::InstallFidNodeLoader();
}
ValidationState::~ValidationState() = default;

// Picks the reason for an absent pack. The comparison is exact, so vudiriz in lower case would get
// InstalledPackMissing.
ValidationFailureReason MissingPackReason(std::string_view packName) noexcept
{
    return packName == "Vudiriz" ? ValidationFailureReason::VudirizPackMissing
                                 : ValidationFailureReason::InstalledPackMissing;
}

// The counterpart for a pack that is present but cannot be opened, with the same exact test on the
// name.
ValidationFailureReason InvalidPackReason(std::string_view packName) noexcept
{
    return packName == "Vudiriz" ? ValidationFailureReason::VudirizPackInvalid
                                 : ValidationFailureReason::InstalledPackInvalid;
}

// Asks the provider for an asset that must exist and checks the answer in order: failure, empty
// bytes, then size. With a maximumSize of 100, 0 bytes fail with missingReason, 100 bytes pass,
// and 101 fail with AssetProviderFailed.
Result<AssetBytes> LoadRequiredAsset(ValidationState& state, std::string_view identifier, u64 maximumSize,
                                     ValidationFailureReason missingReason, const ReplayIdentity& replay)
{
    using namespace validation_state_detail;
    Result<AssetBytes> loaded = CallProvider(state.provider, identifier, maximumSize, replay);
    if (!loaded) {
        ValidationError error = std::move(loaded).Error();
        // Stage and replay are overwritten whatever the provider put there, since the request it
        // got carries neither.
        error.stage = ValidationStage::AssetLoading;
        error.replay = replay;
        // A provider's default error says nothing of its own.
        if (error.category == ValidationErrorCategory::Internal && error.code == ValidationErrorCode::UnexpectedFailure &&
            error.reason == ValidationFailureReason::UnexpectedFailure) {
            // Without this an error the provider left at its defaults would exit with 70 as
            // unexpected, not with 69 as an asset failure. All three fields must match, so an
            // error with even one of them changed keeps its own values.
            error.category = ValidationErrorCategory::Asset;
            error.code = ValidationErrorCode::AssetLoadingFailed;
            error.reason = ValidationFailureReason::AssetProviderFailed;
        }
        // A provider that names a more exact asset keeps it.
        if (error.relatedAsset.empty()) {
            error.relatedAsset = identifier;
        }
        return Result<AssetBytes>::Failure(std::move(error));
    }
    // An empty success counts as a missing asset, so decoders are not handed zero bytes.
    if (loaded.Value().empty()) {
        return Result<AssetBytes>::Failure(AssetError(missingReason, replay, std::string(identifier),
                                                      "required installed-pack asset is empty or unavailable"));
    }
    // A provider may ignore the bound; what it gave beyond it is not decoded.
    if (loaded.Value().size() > maximumSize) {
        return Result<AssetBytes>::Failure(AssetError(ValidationFailureReason::AssetProviderFailed, replay,
                                                      std::string(identifier),
                                                      "installed asset is larger than its format allows"));
    }
    return loaded;
}

namespace validation_state_detail {

// The pack file: mapped from an installed directory, so that only the
// entries its readers take are read; asked of any other provider whole.
std::optional<ValidationError> LoadPackFile(ValidationState& state, std::string_view identifier,
                                            ValidationFailureReason missingReason, const ReplayIdentity& replay,
                                            CachedInstalledPack& pack)
{
    // Gives a pointer only if the provider holds exactly this type. Any other callable, even one
    // that wraps such a provider, gives null and takes the whole-file route.
    const auto* directory = state.provider.target<InstalledPackDirectoryProvider>();
    if (directory == nullptr) {
        Result<AssetBytes> bytes =
            LoadRequiredAsset(state, identifier, DodoFormat::PackLayout::MaxPackFileSize, missingReason, replay);
        if (!bytes) {
            return std::move(bytes).Error();
        }
        // Only one of bytes and mapped is filled; PrepareInstalledPack reads the pack through
        // Data() and Size() in both cases.
        pack.bytes = std::move(bytes).Value();
        return std::nullopt;
    }
    AssetRequest request;
    request.identifier = std::string(identifier);
    request.maximumSize = DodoFormat::PackLayout::MaxPackFileSize;
    // Map goes around LoadRequiredAsset, so the replay and the empty check which that function
    // would add are supplied here.
    if (std::optional<ValidationError> refused = directory->Map(request, pack.mapped)) {
        refused->replay = replay;
        return refused;
    }
    if (pack.mapped.empty()) {
        return AssetError(missingReason, replay, std::string(identifier),
                          "required installed-pack asset is empty or unavailable");
    }
    return std::nullopt;
}

}  // namespace validation_state_detail

// Loads and decodes packlist.dat on the first call and returns the same catalog afterwards.
// packKeys is set only after a successful decode, so PreparePackAssets and PrepareVehicleAssets
// may dereference it once a pack has been prepared.
Result<const DodoFormat::InstalledPackKeyCatalog*> PreparePackKeys(ValidationState& state,
                                                                   const ReplayIdentity& replay)
{
    using namespace validation_state_detail;
    using Prepared = Result<const DodoFormat::InstalledPackKeyCatalog*>;
    if (state.packKeys) {
        return Prepared::Success(state.packKeys.get());
    }
    Result<AssetBytes> bytes =
        LoadRequiredAsset(state, PacklistIdentifier, DodoFormat::PackLayout::MaxCatalogFileSize,
                          ValidationFailureReason::PacklistMissing, replay);
    if (!bytes) {
        return Prepared::Failure(std::move(bytes).Error());
    }
    auto catalog = std::make_unique<DodoFormat::InstalledPackKeyCatalog>();
    // Moved into the state before decoding, so the catalog reads from a buffer that lives on with
    // the state and not from a local one.
    state.packlistBytes = std::move(bytes).Value();
    if (!catalog->LoadFromMemory(state.packlistBytes.data(), state.packlistBytes.size())) {
        // Drops the rejected bytes. packKeys is still null, so the next call asks the provider
        // again.
        state.packlistBytes.clear();
        return Prepared::Failure(AssetError(ValidationFailureReason::InstalledPackInvalid, replay,
                                            std::string(PacklistIdentifier),
                                            "could not authenticate or decode packlist.dat"));
    }
    state.packKeys = std::move(catalog);
    return Prepared::Success(state.packKeys.get());
}

// Returns the pack of this name, loading it on the first request. A cached pack implies that
// packKeys is set, because an entry is added only after PreparePackKeys has succeeded. CachingStep
// runs the lambda at once, so what it captures by reference is still alive.
Result<CachedInstalledPack*> PrepareInstalledPack(ValidationState& state, std::string_view packName,
                                                  const ReplayIdentity& replay)
{
    using namespace validation_state_detail;
    using Prepared = Result<CachedInstalledPack*>;
    if (CachedInstalledPack* cached = FindByPackName(state.installedPacks, packName)) {
        return Prepared::Success(cached);
    }
    Result<const DodoFormat::InstalledPackKeyCatalog*> keys = PreparePackKeys(state, replay);
    if (!keys) {
        return Prepared::Failure(std::move(keys).Error());
    }
    return CachingStep<Prepared>(replay, "allocation failed while caching an installed pack", [&]() -> Prepared {
        const std::string identifier = PackFileName(packName);
        auto entry = std::make_unique<CachedInstalledPack>();
        entry->packName = std::string(packName);
        if (std::optional<ValidationError> failure =
                LoadPackFile(state, identifier, MissingPackReason(packName), replay, *entry)) {
            return Prepared::Failure(std::move(*failure));
        }
        // A trial opening with a temporary reader that is then thrown away: it checks that the
        // pack opens with these keys before it enters the cache. Later users open the pack again
        // for themselves.
        const bool opens = CPlugFilePack().OpenFromMemory(entry->Data(), entry->Size(), *keys.Value(),
                                                          entry->packName.c_str());
        if (!opens) {
            return Prepared::Failure(AssetError(InvalidPackReason(packName), replay, identifier,
                                                "could not decode the selected installed pack"));
        }
        state.installedPacks.push_back(std::move(entry));
        // The local entry is null after the move, so the pointer is read back from the vector.
        return Prepared::Success(state.installedPacks.back().get());
    });
}

// Wraps an installed pack in a repository, once per pack name. Map and decoration share this
// cache: if both name Vudiriz, the second call returns the entry the first one made.
Result<CachedPackAssets*> PreparePackAssets(ValidationState& state, std::string_view packName,
                                            const ReplayIdentity& replay)
{
    using namespace validation_state_detail;
    using Prepared = Result<CachedPackAssets*>;
    if (CachedPackAssets* cached = FindByPackName(state.assetRepositories, packName)) {
        return Prepared::Success(cached);
    }
    Result<CachedInstalledPack*> pack = PrepareInstalledPack(state, packName, replay);
    if (!pack) {
        return Prepared::Failure(std::move(pack).Error());
    }
    return CachingStep<Prepared>(replay, "allocation failed while caching routed pack assets", [&]() -> Prepared {
        auto entry = std::make_unique<CachedPackAssets>();
        entry->packName = std::string(packName);
        // packKeys is set here, as PrepareInstalledPack has just succeeded. The pack's memory
        // belongs to state.installedPacks, from which nothing here removes an entry.
        entry->repository = OpenReplayAssetRepository(*pack.Value(), *state.packKeys, packName);
        if (!entry->repository) {
            return Prepared::Failure(AssetError(ValidationFailureReason::AssetRepositoryUnavailable, replay,
                                                PackFileName(packName),
                                                "could not create the routed pack asset repository"));
        }
        state.assetRepositories.push_back(std::move(entry));
        return Prepared::Success(state.assetRepositories.back().get());
    });
}

// Builds the vehicle definitions and caches them under both model and pack name: the same pack
// asked for with another model makes a second entry, while the pack file is loaded once. A step
// that fails ends the work with an error naming the pack file.
Result<CachedVehicleAssets*> PrepareVehicleAssets(ValidationState& state, DodoFormat::ReplayVehicleModel vehicleModel,
                                                  std::string_view packName, const ReplayIdentity& replay)
{
    using namespace validation_state_detail;
    using Prepared = Result<CachedVehicleAssets*>;
    // FindByPackName would not do here, since it compares the pack name alone.
    const auto found = std::find_if(state.vehicleAssets.begin(), state.vehicleAssets.end(),
                                    [&](const std::unique_ptr<CachedVehicleAssets>& entry) {
                                        return entry->vehicleModel == vehicleModel && entry->packName == packName;
                                    });
    if (found != state.vehicleAssets.end()) {
        return Prepared::Success(found->get());
    }
    Result<CachedInstalledPack*> pack = PrepareInstalledPack(state, packName, replay);
    if (!pack) {
        return Prepared::Failure(std::move(pack).Error());
    }
    return CachingStep<Prepared>(replay, "allocation failed while caching routed vehicle assets", [&]() -> Prepared {
        const auto failure = [&](ValidationFailureReason reason, const char* diagnostic) {
            return Prepared::Failure(AssetError(reason, replay, PackFileName(packName), diagnostic));
        };
        // The pack is opened by a C string, and a string_view need not end in a null character,
        // hence the copy.
        const std::string name(packName);
        CPlugFilePack opened;
        // The trial in PrepareInstalledPack left no open reader behind, so the pack is opened
        // again; this reader lives only for this step.
        if (!opened.OpenFromMemory(pack.Value()->Data(), pack.Value()->Size(), *state.packKeys,
                                   name.c_str())) {
            return failure(InvalidPackReason(packName), "could not reopen the routed vehicle pack");
        }
        // Resolved before the two loads below, because both archives take the graph as input.
        std::optional<DodoFormat::InstalledVehicleAssetGraph> graph =
            DodoFormat::InstalledVehicleAssetGraph::ResolveFromPack(opened);
        if (!graph) {
            return failure(ValidationFailureReason::DefaultVehicleUnavailable,
                           "could not resolve the routed vehicle asset graph");
        }
        std::optional<DodoFormat::DefaultVehiclePackData> packData =
            DodoFormat::DefaultVehiclePackArchive::LoadFromPack(opened, *graph);
        std::optional<ReplayVehicleSolidDefinition> solid =
            DodoFormat::DefaultVehicleSolidArchive::LoadFromPack(opened, *graph);
        // Both loads have run by now, so the error is the same whichever of them failed.
        if (!packData || !solid) {
            return failure(ValidationFailureReason::DefaultVehicleUnavailable,
                           "could not load the routed vehicle definitions");
        }
        auto entry = std::make_unique<CachedVehicleAssets>();
        entry->packName = name;
        entry->vehicleModel = vehicleModel;
        // The graph may be moved out only now that both archives have used it.
        entry->assetGraph = std::move(*graph);
        entry->vehicleSources.solid = std::move(*solid);
        entry->vehicleSources.tuning = std::move(packData->tuning);
        entry->vehicleSources.vehicle = std::move(packData->vehicle);
        // Asked after the moves, so it judges the definitions exactly as they would be cached.
        if (!entry->vehicleSources.IsComplete()) {
            return failure(ValidationFailureReason::DefaultVehicleUnavailable,
                           "routed vehicle definitions are incomplete");
        }
        state.vehicleAssets.push_back(std::move(entry));
        return Prepared::Success(state.vehicleAssets.back().get());
    });
}

// Prepares map, decoration and vehicle in that order and stops at the first failure, so with
// several bad packs only the first is reported. What was cached before the failure stays and
// serves the next call.
Result<PreparedAssets> PrepareAssets(ValidationState& state, const ReplayAssetRoute& route,
                                     const ReplayIdentity& replay)
{
    using Prepared = Result<PreparedAssets>;
    Result<CachedPackAssets*> map = PreparePackAssets(state, route.mapPackName, replay);
    if (!map) {
        return Prepared::Failure(std::move(map).Error());
    }
    Result<CachedPackAssets*> decoration = PreparePackAssets(state, route.decorationPackName, replay);
    if (!decoration) {
        return Prepared::Failure(std::move(decoration).Error());
    }
    Result<CachedVehicleAssets*> vehicle =
        PrepareVehicleAssets(state, route.vehicleModel, route.vehiclePackName, replay);
    if (!vehicle) {
        return Prepared::Failure(std::move(vehicle).Error());
    }
    // When map and decoration come from one pack, mapAssets and decorationAssets point at the same
    // repository.
    PreparedAssets prepared;
    prepared.mapAssets = map.Value()->repository.get();
    prepared.decorationAssets = decoration.Value()->repository.get();
    prepared.vehicleSources = &vehicle.Value()->vehicleSources;
    return Prepared::Success(prepared);
}

}  // namespace vantorel::detail
