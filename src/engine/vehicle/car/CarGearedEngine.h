/*
 * Advances the engine's speed, its gear and its control state by one step of dt.
 * IntegrateGearedEngine is the entry: it settles whether a burnout holds the engine, moves
 * engineInputMemory towards or past a target according to the state, then lets
 * UpdateTransmissionTransitions pick the next state and gear from the values just written.
 * Everything passes through car.engine and car.gearedDrive, so the order matters: the target must
 * be fresh before the shift thresholds are tested. Gear 0 is reverse, 1 to 5 drive forward, and
 * useLowSpeedGateB tells which direction is wanted.
 */
#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmScalar.h"
#include "engine/vehicle/car/CSceneVehicleCarRecords.h"
#include "engine/vehicle/car/CarDynamicsConstants.h"

// The geared drive's engine: a state machine over steady running, gear
// shifts, low-speed transitions into either direction and burnout holds.
//
// car holds the car's records (engine, gearedDrive, slipMemory); input is
// the tuning's engine input group in whichever record the caller holds;
// gears reads the gear tables (GearRatio, UpshiftThreshold,
// DownshiftThreshold), 0 past their end.
namespace scene_vehicle_car {

// Runs the engine speed freely while the pedal is held inside the speed window, and otherwise lets
// it fall to what the road speed demands, which ends the transition. The ratio is that of the
// direction, not of the engaged gear, so a car that enters in third gear is still measured by
// first.
template <typename Car, typename Input>
VANTOREL_HOST_DEVICE void UpdateDirectionalTransitionInput(Car& car, const Input& input, float gearRatioOfDirection,
                                                           float dt, bool inputActive,
                                                           CSceneVehicleCarEngineControlState state)
{
    SGearedDriveState& drive = car.gearedDrive;
    const float speedZ = drive.localSpeed.z;
    const bool forward = state == CSceneVehicleCarEngineControlState_ForwardTransition;
    const bool outside = forward ? (input.forwardTransitionSpeedHigh < speedZ || speedZ < input.forwardTransitionSpeedLow)
                                 : (speedZ < input.reverseTransitionSpeedLow || input.reverseTransitionSpeedHigh < speedZ);
    // Stays raised only while the engine speed is still falling after the car left the window;
    // reaching the target clears it.
    drive.inputWindowExceeded = outside;
    car.engine.slipRpmScale = 1.0f;
    const float target = GmMath::Abs(speedZ) * gearRatioOfDirection;
    car.engine.targetTransmissionInput = target;

    float& memory = car.engine.engineInputMemory;
    if (outside || !inputActive) {
        memory = memory - input.groundInputFall * dt;
        // Landing exactly on the target avoids an undershoot: with memory 1000, a fall of 6000 and
        // dt 0.01 the result is 940, so a target of 950 gives 950. A memory that was already below
        // the target jumps up to it.
        if (memory <= target) {
            memory = target;
            drive.engineState = CSceneVehicleCarEngineControlState_Steady;
            drive.inputWindowExceeded = false;
        }
    } else {
        memory = input.transitionInputRise * dt + memory;
    }
}

// Chooses the state and gear for the next step. A directional transition starts only from Steady;
// the shift logic below runs only in Steady or GearShift, so transitions and burnout holds keep
// their gear.
template <typename Car, typename Input, typename Gears>
VANTOREL_HOST_DEVICE void UpdateTransmissionTransitions(Car& car, const Input& input, const Gears& gears,
                                                        bool inputActive, bool burnoutState)
{
    namespace k = SceneVehicleCarDynamics;
    SEngine& engine = car.engine;
    SGearedDriveState& drive = car.gearedDrive;
    const float speedZ = drive.localSpeed.z;
    const bool reverse = engine.useLowSpeedGateB;
    CSceneVehicleCarEngineControlState& state = drive.engineState;
    s32& gear = engine.gearIndex;
    // The gear and its cooldown are set together, since a running cooldown is what blocks the next
    // steps of IntegrateGearedEngine.
    const auto shift = [&engine, &gear](s32 newGear, float cooldown) {
        gear = newGear;
        engine.shiftCooldown = cooldown;
    };
    const auto shifting = [&drive, &state](CSceneVehicleCarShiftDirection direction) {
        state = CSceneVehicleCarEngineControlState_GearShift;
        drive.shiftDirection = direction;
    };

    const bool steady = state == CSceneVehicleCarEngineControlState_Steady;
    // These bounds are the exact opposite of the end condition in
    // UpdateDirectionalTransitionInput, edges aside, so a transition that ended this step cannot
    // restart in the same call.
    if (input.forwardTransitionSpeedLow < speedZ && speedZ < input.forwardTransitionSpeedHigh && inputActive && !reverse
        && steady) {
        state = CSceneVehicleCarEngineControlState_ForwardTransition;
        drive.inputWindowExceeded = false;
        if (gear == 0) {
            shift(1, k::GearShiftCooldown);
        }
    } else if (input.reverseTransitionSpeedLow < speedZ && speedZ < input.reverseTransitionSpeedHigh && inputActive
               && reverse && steady) {
        state = CSceneVehicleCarEngineControlState_ReverseTransition;
        drive.inputWindowExceeded = false;
        if (gear != 0) {
            shift(0, k::GearShiftCooldown);
        }
    }
    if (state != CSceneVehicleCarEngineControlState_Steady && state != CSceneVehicleCarEngineControlState_GearShift) {
        return;
    }

    const float memory = engine.engineInputMemory;
    // Changing between reverse and forward waits until the engine speed has dropped below this
    // threshold. Until then the state is GearShift with the old gear, for which
    // IntegrateGearedEngine sets a target of 0 and so brings the speed down.
    const bool mayEngage = memory < k::GearShiftInputMemoryThreshold;
    if (!reverse) {
        if (gear == 0) {
            shifting(CSceneVehicleCarShiftDirection_Up);
            if (mayEngage) {
                shift(1, k::GearShiftCooldown);
            }
        }
        // gear is a reference, so a first gear engaged just above is tested here in the same call,
        // against the target computed before the change.
        if (gear > 0) {
            const float maximum = engine.engineInputMax;
            const float target = engine.targetTransmissionInput;
            // The thresholds are fractions of the maximum and are compared with the target, not
            // with the engine speed itself. For example, a threshold of 0.8 and a maximum of 10000
            // shift up once the target passes 8000. Gear 5 is the last, and first gear never drops
            // to reverse here.
            if (gears.UpshiftThreshold(gear) * maximum < target && gear < 5) {
                shift(gear + 1, k::GearShiftCooldown);
                shifting(CSceneVehicleCarShiftDirection_Up);
            } else if (target < gears.DownshiftThreshold(gear) * maximum && gear > 1) {
                shift(gear - 1, k::GearShiftCooldown);
                shifting(CSceneVehicleCarShiftDirection_Down);
            }
        }
    } else if (gear != 0) {
        shifting(CSceneVehicleCarShiftDirection_Down);
        if (mayEngage) {
            shift(0, burnoutState ? k::BurnoutReverseGearShiftCooldown : k::GearShiftCooldown);
        }
    }
}

// blocked: every wheel in the air, or a shift still cooling down.
template <typename Car, typename Input, typename Gears>
VANTOREL_HOST_DEVICE void IntegrateGearedEngine(Car& car, const Input& input, const Gears& gears, float dt,
                                                bool inputActive, bool blocked)
{
    namespace k = SceneVehicleCarDynamics;
    SEngine& engine = car.engine;
    SGearedDriveState& drive = car.gearedDrive;
    float& memory = engine.engineInputMemory;
    // The target, slip scale, state and gear all keep their last values, and no shift can be
    // chosen.
    if (blocked) {
        // Frozen state machine: only the engine speed follows the pedal.
        memory = inputActive ? input.airborneInputRise * dt + memory : memory - input.airborneInputFall * dt;
        return;
    }

    const bool burnoutState = drive.burnoutPhase == CSceneVehicleCarBurnoutPhase_TimedSpin
                              || drive.burnoutPhase == CSceneVehicleCarBurnoutPhase_CircularDrift;
    CSceneVehicleCarEngineControlState& state = drive.engineState;
    // The hold overrides any other state, a running transition included, but only in a forward
    // gear. When it ends the engine restarts from Steady.
    if (burnoutState && engine.gearIndex != 0) {
        state = CSceneVehicleCarEngineControlState_BurnoutHold;
    } else if (state == CSceneVehicleCarEngineControlState_BurnoutHold) {
        state = CSceneVehicleCarEngineControlState_Steady;
    }

    switch (state) {
    case CSceneVehicleCarEngineControlState_ForwardTransition:
    case CSceneVehicleCarEngineControlState_ReverseTransition: {
        const bool forward = state == CSceneVehicleCarEngineControlState_ForwardTransition;
        UpdateDirectionalTransitionInput(car, input, gears.GearRatio(forward ? 1 : 0), dt, inputActive, state);
        break;
    }
    case CSceneVehicleCarEngineControlState_BurnoutHold: {
        const float maximum = engine.engineInputMax;
        engine.targetTransmissionInput = maximum;
        engine.slipRpmScale = k::SlipRpmScaleMax;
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
        const bool slipping = car.slipMemory.active;
        float& slip = engine.slipRpmScale;
        if (slipping && inputActive) {
            // Closes a fixed share of the remaining gap each step: from 1 towards a maximum of 2,
            // a rate of 5 and dt 0.01 give 1.05. Losing the slip or the pedal drops it straight
            // back to 1.
            slip = slip < k::SlipRpmScaleMax ? ((k::SlipRpmScaleMax - slip) * k::SlipRpmScaleApproachRate) * dt + slip
                                             : k::SlipRpmScaleMax;
        } else {
            slip = 1.0f;
        }
        const s32 gear = engine.gearIndex;
        const bool reverse = engine.useLowSpeedGateB;
        // The engaged gear does not match the wanted direction, so the road no longer drives the
        // target.
        const bool disengaged = (!reverse && gear == 0) || (reverse && gear != 0);
        const float target = disengaged ? 0.0f : GmMath::Abs(drive.localSpeed.z * slip) * gears.GearRatio(gear);
        engine.targetTransmissionInput = target;
        // A speed equal to the target also falls, so the memory hovers around the target instead
        // of resting on it. Crossing it from either side is what completes a GearShift: after an
        // upshift from 9000 to a target of 6000, the state stays GearShift until the memory is
        // below 6000.
        if (!(memory < target)) {
            float fall = input.groundInputFall;
            if (inputActive) {
                // With the pedal down the engine is pulled to the target at the braking rate,
                // unless the wheels slip outside a burnout, when it falls at the airborne rate.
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
    // Must follow the switch, as it reads this step's target and memory and may replace the state
    // set there.
    UpdateTransmissionTransitions(car, input, gears, inputActive, burnoutState);
}

}  // namespace scene_vehicle_car
