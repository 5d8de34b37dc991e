#pragma once

#include "engine/core/math/GmIso4.h"
#include "engine/game/vehicle_definition/ReplayDynaParameters.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/solid/CPlugPhysicalParameters.h"
#include "simulation/runtime/body/ReplayDynaFrameState.h"

#include <optional>

class CPlugSolid;

// The car's rigid body: its dynamics, its physics item (holding a solid of
// its own) and the corpus that joins the two in the physics zones. Members
// go in reverse order, so the corpus leaves its zones and item first.
class ReplayVehicleBody {
public:
    // The dynamics' clone with the two things the body adds: the solid's
    // physical parameters and the corpus' local location.
    struct RuntimeClone : CHmsDyna::RuntimeClone {
        CPlugPhysicalParameters physicalParameters;
        GmIso4 corpusLocalIso{};
    };

    ReplayVehicleBody();
    ReplayVehicleBody(const ReplayVehicleBody&) = delete;
    ReplayVehicleBody& operator=(const ReplayVehicleBody&) = delete;

    // Full angular dynamics with these parameters at the spawn, angular
    // speed limited to 100 rad/s, active.
    void InitializeAtSpawn(const ReplayDynaParameters& parameters, const GmIso4& spawn);
    // Nothing without a location.
    void SetSpawnLocation(const std::optional<GmIso4>& location);
    void ConstructItem(const CHmsItem::Properties& properties) { item_.SetProperties(properties); }
    void BuildCorpus();
    // The solid gets a fresh collision tree without any shape; the car's
    // collision model replaces it on maps with a static scene.
    void InstallEmptyCollisionTree();

    ReplayDynaParameters CaptureDynaParameters() const;
    void InstallDynaParameters(const ReplayDynaParameters& parameters);
    void InstallPhysicalParameters(const ReplayDynaParameters& parameters);
    // The dynamics' parameters copied into the solid's, as every step
    // starts: one call rather than a capture and an install.
    void MirrorDynaParametersIntoSolid();
    ReplayDynaFrameState CaptureCurrentFrame() const { return ReplayDynaFrameState::FromState(dyna_.CurrentState()); }
    ReplayDynaFrameState CaptureWriteState() const { return ReplayDynaFrameState::FromState(dyna_.WriteState()); }

    CHmsDyna& Dyna() { return dyna_; }
    const CHmsDyna& Dyna() const { return dyna_; }
    CHmsItem& Item() { return item_; }
    const CHmsItem& Item() const { return item_; }
    CPlugSolid& Solid() const { return *item_.Solid(); }
    CHmsCorpus& Corpus() { return corpus_; }
    const CHmsCorpus& Corpus() const { return corpus_; }

    RuntimeClone CaptureRuntimeClone() const;
    void CaptureRuntimeClone(RuntimeClone& clone) const;
    bool PrepareRuntimeCloneRestore(const RuntimeClone& clone) { return dyna_.PrepareRuntimeCloneRestore(clone); }
    // Only after PrepareRuntimeCloneRestore accepted the clone. A kept clone
    // is copied, one given away is taken whole.
    void RestoreRuntimeClone(const RuntimeClone& clone) noexcept;
    void RestoreRuntimeClone(RuntimeClone&& clone) noexcept;

private:
    void RestoreSolidAndCorpus(const RuntimeClone& clone) noexcept;

    CHmsDyna dyna_;
    CHmsItem item_;
    CHmsCorpus corpus_;
};
