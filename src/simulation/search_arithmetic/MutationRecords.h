#pragma once

#include "engine/core/Types.h"

// The plain records the mutators work on, on the host and on the device
// alike; the GPU records are these, so their layouts cross as they are.
namespace vantorel::simulation {

// The numbers of the kinds cross to the device as they are.
enum class MutationModifierKind : u32 {
    RandomSteering = 0,
    ExistingEvent = 1,
    SmoothSteering = 2,
    InputInsertion = 3,
    InputDeletion = 4,
};

// Where a modifier may change inputs, and the seed of its choices.
struct MutationWindow {
    s64 minimumTimeMs = 0;
    s64 maximumTimeMs = 0;
    u32 seed = 0;
};

// One input channel of an insertion or a deletion.
struct MutationChannel {
    u32 enabled = 0;
    u32 minimumCount = 0;
    u32 maximumCount = 0;
    s64 maximumHoldMs = 0;
};

// One mutator of the pipeline; the generic fields mean what the kind says.
struct MutationModifier {
    MutationModifierKind kind = MutationModifierKind::RandomSteering;
    MutationWindow window;
    u32 minimumCount = 0;
    u32 maximumCount = 0;
    s64 timeParameterMs = 0;
    s32 analogMinimum = 0;
    s32 analogMaximum = 0;
    s32 secondaryAnalogMinimum = 0;
    s32 secondaryAnalogMaximum = 0;
    u32 optionFlags = 0;
    // First weight of this modifier in the smooth-steering taper table.
    u32 weightOffset = 0;
    MutationChannel steering;
    MutationChannel accelerate;
    MutationChannel brake;
};

// The option flags of the existing-event modifier.
inline constexpr u32 AbsoluteSteeringFlag = 1u;
inline constexpr u32 ToggleAccelerateFlag = 2u;
inline constexpr u32 ToggleBrakeFlag = 4u;
// The option flag of the insertion modifier.
inline constexpr u32 OffsetSteeringFlag = 1u;

// One input event: the public action and value kind as their numbers; the
// analog value, or the switch state.
struct SearchInputEvent {
    s32 timeMs = 0;
    u32 action = 0;
    u32 valueKind = 0;
    s32 value = 0;
};

// The channels the mutators read where a list has no event: what was in
// force at the mutable boundary.
struct BoundaryControls {
    s32 steerValue = 0;
    bool accelerate = false;
    bool brake = false;
};

}  // namespace vantorel::simulation

namespace vantorel::simulation::gpu_kernels {

// The public numbers of the actions and value kinds the mutators name.
inline constexpr u32 AccelerateAction = 1;
inline constexpr u32 GasAction = 2;
inline constexpr u32 BrakeAction = 3;
inline constexpr u32 SteerAction = 4;

inline constexpr u32 SearchSwitchValueKind = 1;
inline constexpr u32 SearchAnalogValueKind = 2;
inline constexpr u32 SearchReleasedSwitch = 0;
inline constexpr u32 SearchNonCanonicalActiveSwitch = 2;

}  // namespace vantorel::simulation::gpu_kernels
