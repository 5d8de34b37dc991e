#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "simulation/control/HeldInputChannels.h"
#include "simulation/control/ReplayControlInputEvent.h"
#include "simulation/gpu_kernels/SearchKernelRecords.h"
#include "simulation/gpu_layouts/CudaSearchExecutorRecords.h"
#include "simulation/search_arithmetic/MutationRecords.h"

// The search's input events against the held input channels. A search
// event carries its time in race time; the channels hold it on the input
// clock, where race time 0 is SandboxRaceStartInputTimeMs, so that a
// channel no event has touched (time 0) stays apart from one touched at
// race time 0, as it does for the reference.
namespace vantorel::simulation::gpu_kernels {

// The channel action of a search event; Unmapped for any other number.
VANTOREL_HOST_DEVICE inline ReplayControlInputAction SearchEventAction(const CudaSearchInputEvent& event)
{
    const u32 action = event.action;
    return action >= static_cast<u32>(ReplayControlInputAction::Accelerate) &&
                   action <= static_cast<u32>(ReplayControlInputAction::SteerRight)
               ? static_cast<ReplayControlInputAction>(action)
               : ReplayControlInputAction::Unmapped;
}

// A switch held: pressed or recorded active; a switch state of no name holds nothing.
VANTOREL_HOST_DEVICE inline bool SearchEventActive(const CudaSearchInputEvent& event)
{
    const u32 state = static_cast<u32>(event.value);
    return event.valueKind == SearchSwitchValueKind && state != SearchReleasedSwitch &&
           state <= SearchNonCanonicalActiveSwitch;
}

VANTOREL_HOST_DEVICE inline s32 SearchEventAnalogValue(const CudaSearchInputEvent& event)
{
    return event.valueKind == SearchAnalogValueKind ? event.value : 0;
}

VANTOREL_HOST_DEVICE inline u32 InputClockTime(s64 raceTimeMs)
{
    return static_cast<u32>(raceTimeMs + SandboxRaceStartInputTimeMs);
}

// One event at the given race time applied to the channels.
VANTOREL_HOST_DEVICE inline void ApplySearchEvent(HeldInputChannels& held, const CudaSearchInputEvent& event,
                                                  s64 raceTimeMs)
{
    ApplyHeldInput(held, SearchEventAction(event), InputClockTime(raceTimeMs), SearchEventActive(event),
                   SearchEventAnalogValue(event));
}

// One event before the mutable boundary (absolute race time) applied to the
// branch controls: the byte and value of its channel, its time on the input
// clock in the 32-bit copy and in race time in the 64-bit copy.
VANTOREL_HOST_DEVICE inline void ApplyBranchControlEvent(cuda_search_detail::DeviceControlState& controls,
                                                         const CudaSearchInputEvent& event)
{
    const u32 clock = InputClockTime(event.timeMs);
    const s64 time = event.timeMs;
    const u8 active = SearchEventActive(event) ? 1 : 0;
    switch (SearchEventAction(event)) {
    case ReplayControlInputAction::Accelerate:
        controls.accelerate = active;
        controls.accelerateTimeMs = clock;
        controls.accelerateEventTimeMs = time;
        break;
    case ReplayControlInputAction::Gas:
        controls.gasValue = SearchEventAnalogValue(event);
        controls.gasTimeMs = clock;
        controls.gasEventTimeMs = time;
        break;
    case ReplayControlInputAction::Brake:
        controls.brake = active;
        controls.brakeTimeMs = clock;
        controls.brakeEventTimeMs = time;
        break;
    case ReplayControlInputAction::Steer:
        controls.steerValue = SearchEventAnalogValue(event);
        controls.steerTimeMs = clock;
        controls.steerEventTimeMs = time;
        break;
    case ReplayControlInputAction::SteerLeft:
        controls.steerLeft = active;
        controls.steerLeftTimeMs = clock;
        controls.steerLeftEventTimeMs = time;
        break;
    case ReplayControlInputAction::SteerRight:
        controls.steerRight = active;
        controls.steerRightTimeMs = clock;
        controls.steerRightEventTimeMs = time;
        break;
    default:
        break;
    }
}

// The channels the branch controls stand for.
VANTOREL_HOST_DEVICE inline HeldInputChannels HeldChannelsOf(const cuda_search_detail::DeviceControlState& controls)
{
    HeldInputChannels held;
    held.accelerate = controls.accelerate != 0;
    held.brake = controls.brake != 0;
    held.steerRight = controls.steerRight != 0;
    held.steerLeft = controls.steerLeft != 0;
    held.steerLeftTime = static_cast<s32>(controls.steerLeftTimeMs);
    held.steerRightTime = static_cast<s32>(controls.steerRightTimeMs);
    held.steerTime = static_cast<s32>(controls.steerTimeMs);
    held.steerValue = controls.steerValue;
    held.accelerateTime = static_cast<s32>(controls.accelerateTimeMs);
    held.brakeTime = static_cast<s32>(controls.brakeTimeMs);
    held.gasTime = static_cast<s32>(controls.gasTimeMs);
    held.gasValue = controls.gasValue;
    return held;
}

// What the mutators read of the branch controls; nothing is held without them.
VANTOREL_HOST_DEVICE inline BoundaryControls BoundaryControlsOf(const cuda_search_detail::DeviceControlState* controls)
{
    if (controls == nullptr) {
        return {};
    }
    return {controls->steerValue, controls->accelerate != 0, controls->brake != 0};
}

}  // namespace vantorel::simulation::gpu_kernels
