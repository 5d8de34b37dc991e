/*
 * Turns contacts between the bound car and the course's checkpoint triggers into race progress,
 * and moves the respawn point along with it. A contact is filtered, recorded, then judged by the
 * shared line rules, which read and write the slots in state_; only a passed checkpoint or
 * completed lap goes on to move the spawn. A reset unbinds car and course, so both must be bound
 * again, and the checkpoints prepared after the course, before contacts count.
 */
#include "engine/race/VIdavuDerorOdor.h"

#include "engine/core/cmdbuffer/CMwCmdBufferCore.h"
#include "engine/game/block/CGameCtnBlock.h"
#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/physics/collision/CHmsPhysicalContact.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/race/RaceLineRules.h"
#include "engine/static_scene/CGameCtnReplayCheckpointMobil.h"
#include "engine/static_scene/ReplayStaticCorpusCollection.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"

#include <algorithm>
#include <limits>
#include <new>

namespace idavu_deror_odor_detail {

u32 CurrentTickTimeMs()
{
    const CMwCmdBufferCore* core = CMwCmdBufferCore::Current();
    return core != nullptr ? core->Timer().GetTickTime() : 0;
}

BlockRaceRole RaceRoleOf(const CGameCtnBlock& block)
{
    const CGameCtnBlockInfo* info = block.BlockInfoRef();
    return info != nullptr ? info->RaceRole() : BlockRaceRole::None;
}

// The slots of the lap as the shared line rules read them.
struct PassedSlots {
    // A reference, so that Set writes through to the race's own slots and not to a copy.
    std::vector<u8>& slots;

    u64 Size() const { return slots.size(); }
    bool Passed(u32 slot) const { return slots[slot] != 0; }
    void Set(u32 slot, bool passed) { slots[slot] = passed ? 1 : 0; }
};

}  // namespace idavu_deror_odor_detail

void VIdavuDerorOdor::ResetValidationSession()
{
    state_.player.Reset();
    state_.checkpointSlotsPassed.clear();
    state_.playerSpawnLocation.reset();
    state_.lastAcceptedSpawnLocation.reset();
    state_.currentSpawnLocationInitialized = false;
    state_.preparedEventTimeMs = 0;
    state_.progress = {};
    // Must follow the clearing of progress, which would otherwise wipe the lap count taken from
    // the replay.
    state_.progress.requiredLapCount = state_.replayNbLaps;
    vehicle_ = nullptr;
    course_ = nullptr;
    ConfigureReplayStuntsSimulation(false, state_.stunts.replayStuntsTimeLimitMs);
}

void VIdavuDerorOdor::PrepareCheckpoints()
{
    ReplayRaceProgress& progress = state_.progress;
    progress.installedTriggerCount = course_ != nullptr ? course_->InstallRaceTriggerHooks(this) : 0;
    progress.requiredCheckpointCount = course_ != nullptr ? course_->CheckpointCount() : 0;
    try {
        // One byte more than the checkpoints, for the finish line: 3 checkpoints give 4 slots, and
        // no course gives 1. Assigning also zeroes slots left from an earlier run.
        state_.checkpointSlotsPassed.assign(std::size_t{progress.requiredCheckpointCount} + 1, 0);
    } catch (const std::bad_alloc&) {
        state_.checkpointSlotsPassed.clear();
    }
}

void VIdavuDerorOdor::InitNbLapsAndCheckpoints(u64 lapCount)
{
    // Clamped before narrowing, since a plain cast would turn 4294967296 laps into 0.
    state_.replayNbLaps = static_cast<u32>(std::min<u64>(lapCount, std::numeric_limits<u32>::max()));
    state_.progress.requiredLapCount = state_.replayNbLaps;
}

void VIdavuDerorOdor::SetInitialSpawnLocation(const GmIso4& location)
{
    state_.player.SetInitialSpawnLocation(location);
    state_.playerSpawnLocation = location;
    state_.currentSpawnLocationInitialized = true;
}

void VIdavuDerorOdor::ClearVehicleFreewheelState()
{
    if (vehicle_ != nullptr) {
        vehicle_->VehicleFreeWheelingSet(0);
    }
}

bool VIdavuDerorOdor::IsBoundCar(const CHmsCorpus* corpus) const
{
    if (vehicle_ == nullptr || corpus == nullptr || corpus->Item() == nullptr) {
        return false;
    }
    // The car is known by who owns the corpus's item, so the comparison is one of identity,
    // between pointers of the same base type.
    return corpus->Item()->SceneMobilOwner() == static_cast<const CHmsItemOwner*>(vehicle_);
}

void VIdavuDerorOdor::OnCheckpointContact(CHmsItem& triggerItem, CHmsPhysicalContact& contact)
{
    namespace d = idavu_deror_odor_detail;
    if (state_.progress.raceCompleted || course_ == nullptr || !IsBoundCar(contact.peer)) {
        return;
    }
    const auto* mobil = dynamic_cast<const CGameCtnReplayCheckpointMobil*>(triggerItem.SceneMobilOwner());
    if (mobil == nullptr || mobil->Block() == nullptr) {
        return;
    }
    const CGameCtnBlock& block = *mobil->Block();
    const BlockRaceRole role = d::RaceRoleOf(block);
    const u32 now = d::CurrentTickTimeMs();

    // Recorded before the line is judged, so a contact that passes nothing still leaves its trace
    // and event time.
    RecordRaceContact(state_.progress, role, course_->RaceBlockIdForCheckpointBlock(&block), now);
    state_.preparedEventTimeMs = now;
    state_.player.MarkEventPrepared();

    const std::optional<u32> slot =
        role == BlockRaceRole::Checkpoint ? course_->CheckpointSlotForBlock(&block) : std::nullopt;
    d::PassedSlots slots{state_.checkpointSlotsPassed};
    // The flag tells a real slot 0 from no slot, as both arrive with index 0.
    const RaceLineOutcome outcome = PassRaceLine(state_.progress, slots, role, slot.has_value(), slot.value_or(0));
    if (outcome == RaceLineOutcome::CheckpointPassed || outcome == RaceLineOutcome::LapCompleted) {
        MoveSpawnToRaceLine(block, *contact.peer);
    }
}

void VIdavuDerorOdor::MoveSpawnToRaceLine(const CGameCtnBlock& block, CHmsCorpus& carCorpus)
{
    const CGameCtnBlockInfo* info = block.BlockInfoRef();
    GmIso4 spawn;
    // The car's own transform takes precedence over a stored spawn. The caller has already checked
    // that course and car are bound.
    if (info != nullptr && info->RespawnUsesCurrentTransform()) {
        spawn = carCorpus.LocationIso();
        if (currentTransformCheckpointFreewheelClearEnabled_) {
            ClearVehicleFreewheelState();
            ++state_.progress.freewheelClearCount;
        }
    } else if (const GmIso4* stored = course_->SpawnIsoForCheckpointBlock(&block)) {
        spawn = *stored;
    } else {
        // Leaves before any spawn field is written, so the earlier spawn stays in force.
        return;
    }
    state_.player.MoveSpawnLocation(spawn);
    state_.lastAcceptedSpawnLocation = spawn;
    state_.currentSpawnLocationInitialized = true;
}
