#include "engine/race/VIdavuDerorOdor.h"

#include <new>

VIdavuDerorOdor::RuntimeClone VIdavuDerorOdor::CaptureRuntimeClone() const
{
    return state_;
}

void VIdavuDerorOdor::CaptureRuntimeClone(RuntimeClone& clone) const
{
    clone = state_;
}

bool VIdavuDerorOdor::PrepareRuntimeCloneRestore(const RuntimeClone& clone)
{
    if (clone.checkpointSlotsPassed.size() != state_.checkpointSlotsPassed.size()
        || clone.stunts.stuntInputHistorySize > replay_stunt_rules::InputHistoryCapacity
        || clone.stunts.stuntLocationHistorySize > replay_stunt_rules::LocationHistoryCapacity) {
        return false;
    }
    try {
        state_.stuntEvents.reserve(clone.stuntEvents.size());
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void VIdavuDerorOdor::RestoreRuntimeClone(const RuntimeClone& clone) noexcept
{
    // The slot list has the clone's length and the event list its room, so
    // the copies reuse the storage they have.
    state_ = clone;
}
