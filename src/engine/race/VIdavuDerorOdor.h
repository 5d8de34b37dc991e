#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmVec3.h"
#include "engine/game/challenge/EChallengePlayMode.h"
#include "engine/race/CZirezOvoriPlayer.h"
#include "engine/race/ReplayRaceProgress.h"
#include "engine/race/ReplayStuntEvent.h"
#include "engine/race/ReplayStuntRun.h"
#include "engine/race/ReplayStuntSimulationState.h"
#include "engine/static_scene/ReplayCheckpointContactObserver.h"

#include <cstddef>
#include <optional>
#include <vector>

class CGameCtnBlock;
class CHmsCorpus;
class CSceneVehicleCar;
class ReplayStaticCorpusCollection;

// The race rules of one run: which checkpoints the car has passed, its laps,
// its finish, where it respawns and the stunt points it earns. It hears the
// course's checkpoint triggers during the collision response of the physics
// step, so the finish is known in the substep that reaches it. Its whole
// dynamic state is its runtime clone; the bindings and the free-wheel
// switch are configuration. docs/race-rules.md tells the rules.
class VIdavuDerorOdor final : public ReplayCheckpointContactObserver {
public:
    static constexpr u32 NoTick = ReplayStuntNoTick;

    struct RuntimeClone {
        CZirezOvoriPlayer player;
        // One byte per checkpoint slot, non-zero when passed in the current
        // lap, and a last one for the finish line.
        std::vector<u8> checkpointSlotsPassed;
        std::optional<GmIso4> playerSpawnLocation;
        std::optional<GmIso4> lastAcceptedSpawnLocation;
        bool currentSpawnLocationInitialized = false;
        u32 preparedEventTimeMs = 0;
        EChallengePlayMode replayPlayMode = EChallengePlayMode::Race;
        u32 replayNbLaps = 1;
        ReplayRaceProgress progress;
        ReplayStuntRun stunts;
        std::vector<ReplayStuntEvent> stuntEvents;
    };

    VIdavuDerorOdor() = default;
    VIdavuDerorOdor(const VIdavuDerorOdor&) = delete;
    VIdavuDerorOdor& operator=(const VIdavuDerorOdor&) = delete;
    ~VIdavuDerorOdor() override = default;

    // ---- the run ----
    // A fresh run on the same configuration: player, slots, spawns, prepared
    // event time and progress cleared (the required laps taken again from the
    // replay's lap count), vehicle and course unbound, stunts off.
    void ResetValidationSession();
    // The car whose contacts count; null counts none.
    void BindVehicle(CSceneVehicleCar* car) { vehicle_ = car; }
    // The course must outlive its binding.
    void BindCheckpointCourse(ReplayStaticCorpusCollection* course) { course_ = course; }
    // Installs the course's trigger hooks with this race as their observer
    // and sizes the slots to the course's checkpoints plus the finish line
    // (no slots when that allocation fails).
    void PrepareCheckpoints();

    void SetReplayChallengePlayMode(EChallengePlayMode mode) { state_.replayPlayMode = mode; }
    // Saturated to 32 bits; the required lap count from then on.
    void InitNbLapsAndCheckpoints(u64 lapCount);
    void SetCurrentTransformCheckpointFreewheelClearEnabled(bool enabled)
    {
        currentTransformCheckpointFreewheelClearEnabled_ = enabled;
    }

    // ---- spawns ----
    void SetInitialSpawnLocation(const GmIso4& location);
    bool HasRespawnLocation() const { return state_.currentSpawnLocationInitialized; }
    // The player's current spawn: the start, or where the last passed line put it.
    const GmIso4& RespawnLocation() const { return state_.player.CurrentSpawnLocation(); }
    void ClearVehicleFreewheelState();

    // ---- checkpoint contacts (collision response) ----
    void OnCheckpointContact(CHmsItem& triggerItem, CHmsPhysicalContact& contact) override;

    // ---- stunts ----
    // Switches stunt scoring and clears every stunt field.
    void ConfigureReplayStuntsSimulation(bool enabled, u32 timeLimitMs);
    // The record of the tick just stepped; its race start restarts the stunts.
    void SetReplayStuntSimulationState(const ReplayStuntSimulationState& state);
    // Once per tick, after SetReplayStuntSimulationState.
    void UpdateStunts();
    void ApplyReplayStuntRespawnPenalty(u32 timeMs);
    void ApplyReplayStuntTimePenalty(u32 overtimeMs);
    u32 StuntsScore() const { return state_.stunts.stuntsScore; }
    const std::vector<ReplayStuntEvent>& StuntEvents() const { return state_.stuntEvents; }

    // ---- state ----
    const ReplayRaceProgress& Progress() const { return state_.progress; }
    EChallengePlayMode ReplayPlayMode() const { return state_.replayPlayMode; }

    // ---- runtime clone ----
    RuntimeClone CaptureRuntimeClone() const;
    // Reuses the clone's lists.
    void CaptureRuntimeClone(RuntimeClone& clone) const;
    // False when the clone has another number of checkpoint slots or a
    // history longer than its array, or when room for its lists cannot be
    // reserved. After true, RestoreRuntimeClone of that clone cannot fail.
    bool PrepareRuntimeCloneRestore(const RuntimeClone& clone);
    void RestoreRuntimeClone(const RuntimeClone& clone) noexcept;

private:
    bool IsBoundCar(const CHmsCorpus* corpus) const;
    // To the line's stored spawn, or to the car's transform where the line
    // says so; a line with neither leaves the spawn where it is.
    void MoveSpawnToRaceLine(const CGameCtnBlock& block, CHmsCorpus& carCorpus);

    RuntimeClone state_;
    CSceneVehicleCar* vehicle_ = nullptr;
    ReplayStaticCorpusCollection* course_ = nullptr;
    bool currentTransformCheckpointFreewheelClearEnabled_ = false;
};
