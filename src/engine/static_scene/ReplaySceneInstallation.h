#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "engine/game/block/BlockMobilRef.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/static_scene/ReplaySceneBlockPlacement.h"

#include <optional>
#include <variant>

// One pylon part placed in the scene; its mobil is never empty.
class ReplayScenePylonPlacement {
public:
    ReplayScenePylonPlacement(CGameCtnBlockMobil& mobil, const GmIso4& worldIso,
                              ReplaySceneInstallationOrdinal ordinal)
        : mobil_(&mobil), worldIso_(worldIso), installationOrdinal_(ordinal)
    {
    }

    CGameCtnBlockMobil* Mobil() const { return mobil_.Get(); }
    const GmIso4& WorldIso() const { return worldIso_; }
    ReplaySceneInstallationOrdinal InstallationOrdinal() const { return installationOrdinal_; }
    bool ContainsMobil(const CGameCtnBlockMobil* mobil) const { return mobil != nullptr && mobil == mobil_.Get(); }
    // The mobil's resolved asset as a block mobil, without a relative transform.
    std::optional<ReplaySceneAssetPlacement> AssetPlacement() const;
    // The current properties of the mobil's physics item.
    CHmsItem::Properties ItemProperties() const;

private:
    CGameCtnBlockMobilRef mobil_;
    GmIso4 worldIso_;
    ReplaySceneInstallationOrdinal installationOrdinal_;
};

enum class ReplaySceneInstallationTag : u32 {
    Block = 0,
    Pylon = 1,
};

// One entry of the installation stream: active while it still holds its
// placement.
class ReplaySceneInstallation {
public:
    explicit ReplaySceneInstallation(ReplaySceneBlockPlacement placement);
    explicit ReplaySceneInstallation(ReplayScenePylonPlacement placement);

    ReplaySceneInstallationTag Tag() const { return tag_; }
    ReplaySceneInstallationOrdinal InstallationOrdinal() const { return ordinal_; }
    bool IsActive() const { return !std::holds_alternative<std::monostate>(payload_); }
    const ReplaySceneBlockPlacement* BlockPlacement() const { return std::get_if<ReplaySceneBlockPlacement>(&payload_); }
    const ReplayScenePylonPlacement* PylonPlacement() const { return std::get_if<ReplayScenePylonPlacement>(&payload_); }
    bool ContainsMobil(const CGameCtnBlockMobil* mobil) const;
    // True when the mobil was part of it; it becomes inactive once nothing
    // of its placement makes scene geometry.
    bool RemoveMobil(const CGameCtnBlockMobil* mobil);

private:
    ReplaySceneInstallationTag tag_;
    ReplaySceneInstallationOrdinal ordinal_;
    std::variant<std::monostate, ReplaySceneBlockPlacement, ReplayScenePylonPlacement> payload_;
};
