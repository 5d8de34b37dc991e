#pragma once

#include "engine/resources/system/MappedFile.h"
#include "format/assets/vehicle_assets/InstalledVehicleAssetGraph.h"
#include "format/assets/vehicle_assets/ReplayVehicleSourceBundle.h"
#include "format/replay/ReplayNames.h"
#include "vantorel/validation/AssetSource.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace DodoFormat {
class InstalledPackKeyCatalog;
class ReplayAssetRepository;
}  // namespace DodoFormat

namespace vantorel::detail {

struct ReplayAssetRoute;

struct CachedInstalledPack {
    // Without ".pak", such as "Vudiriz".
    std::string packName;
    // The encrypted pack file: mapped from an installed directory, else as
    // the provider supplied it.
    AssetBytes bytes;
    dodo::platform::MappedFile mapped;

    const u8* Data() const { return mapped.empty() ? bytes.data() : mapped.data(); }
    std::size_t Size() const { return mapped.empty() ? bytes.size() : mapped.size(); }
};

struct CachedPackAssets {
    std::string packName;
    std::unique_ptr<DodoFormat::ReplayAssetRepository> repository;
};

struct CachedVehicleAssets {
    std::string packName;
    DodoFormat::ReplayVehicleModel vehicleModel = DodoFormat::ReplayVehicleModel::Unknown;
    DodoFormat::InstalledVehicleAssetGraph assetGraph;
    DodoFormat::ReplayVehicleSourceBundle vehicleSources;
};

// A provider with the caches of everything decoded from it. Entries are
// only appended (one per pack name, vehicles one per model and pack) and
// held through unique pointers, so the addresses handed out stay valid.
// Members are destroyed in reverse order: repositories read their packs' bytes,
// and the key catalog reads the packlist bytes.
struct ValidationState {
    explicit ValidationState(AssetProvider assetProvider);
    ~ValidationState();
    ValidationState(const ValidationState&) = delete;
    ValidationState& operator=(const ValidationState&) = delete;

    AssetProvider provider;
    AssetBytes packlistBytes;
    std::unique_ptr<DodoFormat::InstalledPackKeyCatalog> packKeys;
    std::vector<std::unique_ptr<CachedInstalledPack>> installedPacks;
    std::vector<std::unique_ptr<CachedPackAssets>> assetRepositories;
    std::vector<std::unique_ptr<CachedVehicleAssets>> vehicleAssets;
};

// Non-owning; valid as long as the state that prepared them.
struct PreparedAssets {
    DodoFormat::ReplayAssetRepository* mapAssets = nullptr;
    DodoFormat::ReplayAssetRepository* decorationAssets = nullptr;
    const DodoFormat::ReplayVehicleSourceBundle* vehicleSources = nullptr;
};

// Each failure below carries its own category, code, stage, reason,
// identity and related asset; callers pass it on unchanged. A failed step
// caches nothing, while what earlier steps cached stays.

// Asks the provider for at most maximumSize bytes; empty bytes are missing
// with the given reason.
Result<AssetBytes> LoadRequiredAsset(ValidationState& state, std::string_view identifier, u64 maximumSize,
                                     ValidationFailureReason missingReason, const ReplayIdentity& replay);
Result<const DodoFormat::InstalledPackKeyCatalog*> PreparePackKeys(ValidationState& state,
                                                                   const ReplayIdentity& replay);
Result<CachedInstalledPack*> PrepareInstalledPack(ValidationState& state, std::string_view packName,
                                                  const ReplayIdentity& replay);
Result<CachedPackAssets*> PreparePackAssets(ValidationState& state, std::string_view packName,
                                            const ReplayIdentity& replay);
Result<CachedVehicleAssets*> PrepareVehicleAssets(ValidationState& state, DodoFormat::ReplayVehicleModel vehicleModel,
                                                  std::string_view packName, const ReplayIdentity& replay);
// The map pack, the decoration pack (the same entry when equal), then the vehicle.
Result<PreparedAssets> PrepareAssets(ValidationState& state, const ReplayAssetRoute& route,
                                     const ReplayIdentity& replay);

// The Vudiriz pack has reasons of its own.
ValidationFailureReason MissingPackReason(std::string_view packName) noexcept;
ValidationFailureReason InvalidPackReason(std::string_view packName) noexcept;

}  // namespace vantorel::detail
