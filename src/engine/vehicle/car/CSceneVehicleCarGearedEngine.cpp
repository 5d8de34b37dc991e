#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

#include <cmath>

// The geared drive's engine: a state machine over steady running, gear
// shifts, low-speed transitions into either direction and burnout holds.

namespace dynamics = SceneVehicleCarDynamics;

void CSceneVehicleCar::IntegrateGearedEngine(const CSceneVehicleCarTuning& tuning, float dt, bool inputActive,
                                             bool blocked)
{
    const CSceneVehicleCarEngineInputTuning& input = tuning.gearedDrive.input;
    float& memory = engine_.engineInputMemory;
    if (blocked) {
        // Frozen state machine: only the engine speed follows the pedal.
        memory = inputActive ? input.airborneInputRise * dt + memory : memory - input.airborneInputFall * dt;
        return;
    }

    const bool burnoutState = gearedDrive_.burnoutPhase == CSceneVehicleCarBurnoutPhase_TimedSpin
                              || gearedDrive_.burnoutPhase == CSceneVehicleCarBurnoutPhase_CircularDrift;
    CSceneVehicleCarEngineControlState& state = gearedDrive_.engineState;
    if (burnoutState && engine_.gearIndex != 0) {
        state = CSceneVehicleCarEngineControlState_BurnoutHold;
    } else if (state == CSceneVehicleCarEngineControlState_BurnoutHold) {
        state = CSceneVehicleCarEngineControlState_Steady;
    }

    switch (state) {
    case CSceneVehicleCarEngineControlState_ForwardTransition:
    case CSceneVehicleCarEngineControlState_ReverseTransition:
        UpdateDirectionalTransitionInput(tuning, dt, inputActive, state);
        break;
    case CSceneVehicleCarEngineControlState_BurnoutHold: {
        const float maximum = engine_.engineInputMax;
        engine_.targetTransmissionInput = maximum;
        engine_.slipRpmScale = dynamics::SlipRpmScaleMax;
        if (memory < maximum) {
            memory = input.burnoutHoldInputRise * dt + memory;
        } else if (maximum < memory) {
            // The clamp of the engine entry brings it back to the maximum.
            memory = input.airborneInputFall * dt + memory;
        }
        break;
    }
    case CSceneVehicleCarEngineControlState_Steady:
    case CSceneVehicleCarEngineControlState_GearShift: {
        const bool slipping = slipMemory_.active;
        float& slip = engine_.slipRpmScale;
        if (slipping && inputActive) {
            slip = slip < dynamics::SlipRpmScaleMax
                       ? ((dynamics::SlipRpmScaleMax - slip) * dynamics::SlipRpmScaleApproachRate) * dt + slip
                       : dynamics::SlipRpmScaleMax;
        } else {
            slip = 1.0f;
        }
        const s32 gear = engine_.gearIndex;
        const bool reverse = engine_.useLowSpeedGateB;
        const bool disengaged = (!reverse && gear == 0) || (reverse && gear != 0);
        const float target =
            disengaged ? 0.0f : std::fabs(gearedDrive_.localSpeed.z * slip) * tuning.GearRatio(gear);
        engine_.targetTransmissionInput = target;
        if (!(memory < target)) {
            float fall = input.groundInputFall;
            if (inputActive) {
                fall = !slipping || burnoutState ? input.groundInputBrake : input.airborneInputFall;
            }
            memory = memory - fall * dt;
            if (memory < target) {
                state = CSceneVehicleCarEngineControlState_Steady;
            }
        } else {
            memory = input.groundInputRise * dt + memory;
            if (target < memory) {
                state = CSceneVehicleCarEngineControlState_Steady;
            }
        }
        break;
    }
    default:
        break;
    }
    UpdateTransmissionTransitions(tuning, inputActive, burnoutState);
}

void CSceneVehicleCar::UpdateDirectionalTransitionInput(const CSceneVehicleCarTuning& tuning, float dt,
                                                        bool inputActive, CSceneVehicleCarEngineControlState state)
{
    const CSceneVehicleCarEngineInputTuning& input = tuning.gearedDrive.input;
    const float speedZ = gearedDrive_.localSpeed.z;
    const bool forward = state == CSceneVehicleCarEngineControlState_ForwardTransition;
    const bool outside = forward ? (input.forwardTransitionSpeedHigh < speedZ || speedZ < input.forwardTransitionSpeedLow)
                                 : (speedZ < input.reverseTransitionSpeedLow || input.reverseTransitionSpeedHigh < speedZ);
    gearedDrive_.inputWindowExceeded = outside;
    engine_.slipRpmScale = 1.0f;
    const float target = std::fabs(speedZ) * tuning.GearRatio(forward ? 1 : 0);
    engine_.targetTransmissionInput = target;

    float& memory = engine_.engineInputMemory;
    if (outside || !inputActive) {
        memory = memory - input.groundInputFall * dt;
        if (memory <= target) {
            memory = target;
            gearedDrive_.engineState = CSceneVehicleCarEngineControlState_Steady;
            gearedDrive_.inputWindowExceeded = false;
        }
    } else {
        memory = input.transitionInputRise * dt + memory;
    }
}

void CSceneVehicleCar::UpdateTransmissionTransitions(const CSceneVehicleCarTuning& tuning, bool inputActive,
                                                     bool burnoutState)
{
    const CSceneVehicleCarEngineInputTuning& input = tuning.gearedDrive.input;
    const float speedZ = gearedDrive_.localSpeed.z;
    const bool reverse = engine_.useLowSpeedGateB;
    CSceneVehicleCarEngineControlState& state = gearedDrive_.engineState;
    s32& gear = engine_.gearIndex;
    const auto shift = [this, &gear](s32 newGear, float cooldown) {
        gear = newGear;
        engine_.shiftCooldown = cooldown;
    };
    const auto shifting = [this, &state](CSceneVehicleCarShiftDirection direction) {
        state = CSceneVehicleCarEngineControlState_GearShift;
        gearedDrive_.shiftDirection = direction;
    };

    const bool steady = state == CSceneVehicleCarEngineControlState_Steady;
    if (input.forwardTransitionSpeedLow < speedZ && speedZ < input.forwardTransitionSpeedHigh && inputActive && !reverse
        && steady) {
        state = CSceneVehicleCarEngineControlState_ForwardTransition;
        gearedDrive_.inputWindowExceeded = false;
        if (gear == 0) {
            shift(1, dynamics::GearShiftCooldown);
        }
    } else if (input.reverseTransitionSpeedLow < speedZ && speedZ < input.reverseTransitionSpeedHigh && inputActive
               && reverse && steady) {
        state = CSceneVehicleCarEngineControlState_ReverseTransition;
        gearedDrive_.inputWindowExceeded = false;
        if (gear != 0) {
            shift(0, dynamics::GearShiftCooldown);
        }
    }
    if (state != CSceneVehicleCarEngineControlState_Steady && state != CSceneVehicleCarEngineControlState_GearShift) {
        return;
    }

    const float memory = engine_.engineInputMemory;
    const bool mayEngage = memory < dynamics::GearShiftInputMemoryThreshold;
    if (!reverse) {
        if (gear == 0) {
            shifting(CSceneVehicleCarShiftDirection_Up);
            if (mayEngage) {
                shift(1, dynamics::GearShiftCooldown);
            }
        }
        if (gear > 0) {
            const float maximum = engine_.engineInputMax;
            const float target = engine_.targetTransmissionInput;
            if (tuning.UpshiftThreshold(gear) * maximum < target && gear < 5) {
                shift(gear + 1, dynamics::GearShiftCooldown);
                shifting(CSceneVehicleCarShiftDirection_Up);
            } else if (target < tuning.DownshiftThreshold(gear) * maximum && gear > 1) {
                shift(gear - 1, dynamics::GearShiftCooldown);
                shifting(CSceneVehicleCarShiftDirection_Down);
            }
        }
    } else if (gear != 0) {
        shifting(CSceneVehicleCarShiftDirection_Down);
        if (mayEngage) {
            shift(0, burnoutState ? dynamics::BurnoutReverseGearShiftCooldown : dynamics::GearShiftCooldown);
        }
    }
}
