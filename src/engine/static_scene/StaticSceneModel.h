#pragma once

#include "engine/core/math/GmIso4.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/solid/StaticSolidPrototype.h"
#include "engine/static_scene/CGameCtnReplayCheckpointTrigger.h"
#include "engine/static_scene/StaticSceneProvenance.h"
#include "engine/static_scene/StaticScenePurpose.h"

#include <optional>
#include <utility>

// One piece of a map's static geometry as data: the solid to instantiate,
// where, in what role and from where; for checkpoint triggers also the race
// identity and spawn. Moved into its collection, never copied.
class StaticSceneModel {
public:
    using RaceCheckpointIdentity = CGameCtnReplayCheckpointTrigger::RaceCheckpointIdentity;

    StaticSceneModel(StaticSolidPrototype prototype, const GmIso4& worldIso,
                     StaticScenePurpose purpose = StaticScenePurpose::PlacedBlock)
        : prototype_(std::move(prototype)), worldIso_(worldIso), purpose_(purpose)
    {
    }

    const StaticSolidPrototype& Prototype() const { return prototype_; }
    const GmIso4& WorldIso() const { return worldIso_; }
    StaticScenePurpose Purpose() const { return purpose_; }
    const StaticSceneProvenance& Provenance() const { return provenance_; }
    // Used instead of the block-mobil defaults when present.
    const std::optional<CHmsItem::Properties>& ItemProperties() const { return itemProperties_; }
    const std::optional<RaceCheckpointIdentity>& CheckpointIdentity() const { return checkpointIdentity_; }
    const std::optional<GmIso4>& CheckpointSpawnIso() const { return checkpointSpawnIso_; }

    void SetProvenance(StaticSceneProvenance provenance) { provenance_ = std::move(provenance); }
    void SetItemProperties(const CHmsItem::Properties& properties) { itemProperties_ = properties; }
    void SetCheckpoint(const RaceCheckpointIdentity& identity, const std::optional<GmIso4>& spawnIso)
    {
        checkpointIdentity_ = identity;
        checkpointSpawnIso_ = spawnIso;
    }

private:
    StaticSolidPrototype prototype_;
    GmIso4 worldIso_;
    StaticScenePurpose purpose_;
    StaticSceneProvenance provenance_;
    std::optional<CHmsItem::Properties> itemProperties_;
    std::optional<RaceCheckpointIdentity> checkpointIdentity_;
    std::optional<GmIso4> checkpointSpawnIso_;
};
