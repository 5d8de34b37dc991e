/*
 * Defines the value records that make up the car's state, grouped so that a step can be handed
 * just the ones it works on. They carry scalar defaults and little behaviour beyond the resets in
 * SEngine and SDynaPart. Size assertions on many of them tie the field list to a byte count, so
 * adding, removing or retyping a field means adjusting the padding and the assertion together.
 */
#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmSpring.h"
#include "engine/core/math/GmVec3.h"
#include "engine/core/nod/CMwId.h"
#include "engine/physics/world/CHmsCorpusId.h"
#include "engine/resources/material/EPlugSurfaceMaterialId.h"
#include "engine/vehicle/car/CSceneVehicleCarEnums.h"

#include <array>

// The nested records of the car's state. Each initialiser is the record's
// own default; the car's constructor and reset then set some of them. The
// records enter runtime clones, which are hashed and compared as bytes, so
// none has implicit padding: zeroed padding members fill the gaps.
namespace scene_vehicle_car {

// What the driver holds.
struct SControls {
    // The engine reads one of these two per tick; SEngine::useLowSpeedGateB decides which.
    float lowSpeedGateA = 0.0f;
    float lowSpeedGateB = 0.0f;
    float steeringControl = 0.0f;
    float specialContactResponseGate = 0.0f;
    // The steering after the slew limit.
    float currentSteering = 0.0f;
    // Free-wheeling.
    bool forcedLowSpeedFriction = false;
    CSceneVehicleCarSpecialContactMode specialContactResponseMode = CSceneVehicleCarSpecialContactMode_None;
    bool noGroundFrictionGuard = false;
    u8 padding0 = 0;
};

// Five floats, then two bools, the mode and one padding byte: 20 + 4 = 24. This holds only while
// the mode enum is one byte wide.
static_assert(sizeof(SControls) == 5 * 4 + 4);

// The input as exchanged with the vehicle runtime.
struct SControlInput {
    // Carries just the raw inputs, without the slewed steering or contact flags that SControls
    // keeps beside them.
    float lowSpeedGateA = 0.0f;
    float lowSpeedGateB = 0.0f;
    float steering = 0.0f;
};

// The summary the session's state view reports.
struct SConditionState {
    GmVec3 localSpeed;
    bool freeWheeling = false;
    bool lateralContact = false;
    bool sliding = false;
    s32 gear = 0;
    float rpm = 0.0f;
    float turningRate = 0.0f;
    u32 turboType = 0;
    float turboBoostFactor = 0.0f;
    // This array and the two below have four fixed slots, so a wheel index must stay within 0 to
    // 3.
    std::array<bool, 4> wheelGroundContact{};
    std::array<bool, 4> wheelSliding{};
    std::array<u16, 4> wheelSurface{};
};

struct SFeedback {
    GmSpring<float> forwardSpring;
    GmSpring<float> sideSpring;
    float ramp0 = 0.0f;
    float ramp1 = 0.0f;
    float springDriveLimit = 0.0f;
    float springVelocityLimit = 0.0f;
    float springValueLimit = 0.0f;
    float surfaceAccumulator = 0.0f;
};

// Two springs and six floats with nothing between them; a field added without updating the count
// stops the build.
static_assert(sizeof(SFeedback) == 2 * sizeof(GmSpring<float>) + 6 * 4);

struct STurbo {
    u32 rouletteTickOrigin = 0;
    float progressRatio = 0.0f;
    float impulseScale = 0.0f;
    u32 startTick = 0;
    u32 endTick = 0;
    ETurboType type = ETurboType_Inactive;
    CHmsCorpusId sourceCorpusId;
    float type2Phase = 0.0f;
};

// Six of the fields are four bytes each, so the type enum and the corpus id must fill the
// remaining eight bytes between them.
static_assert(sizeof(STurbo) == 8 * 4);

struct SAirControl {
    bool refreshMemory = false;
    // Brings the tick to a four-byte boundary with bytes that are set to zero, where the compiler
    // would otherwise leave a gap of unset ones.
    u8 padding0[3] = {};
    u32 memoryTick = 0;
    GmVec3 memoryAngular;
};

static_assert(sizeof(SAirControl) == 8 + sizeof(GmVec3));

struct SContacts {
    // Three one-byte enums and two bools take five bytes, and the padding rounds them up to eight
    // so the ticks that follow are aligned.
    CSceneVehicleCarImpactState bodyImpactState = CSceneVehicleCarImpactState_None;
    EPlugSurfaceMaterialId lastBodyContactMaterial = EPlugSurfaceMaterialId_Concrete;
    EPlugSurfaceMaterialId lastWheelContactMaterial = EPlugSurfaceMaterialId_Concrete;
    bool bodyContactPresent = false;
    bool lateralSlowDownContactActive = false;
    u8 padding0[3] = {};
    u32 lateralSlowDownLastTick = 0;
    u32 specialContactImpulseCooldownUntil = 0;
    CSceneVehicleCarImpactState frontWheelImpactState = CSceneVehicleCarImpactState_None;
    CSceneVehicleCarImpactState rearWheelImpactState = CSceneVehicleCarImpactState_None;
    CSceneVehicleCarImpactState peakRearWheelImpactState = CSceneVehicleCarImpactState_None;
    CSceneVehicleCarImpactState peakFrontWheelImpactState = CSceneVehicleCarImpactState_None;
    CSceneVehicleCarImpactState peakBodyImpactState = CSceneVehicleCarImpactState_None;
    EPlugSurfaceMaterialId peakWheelImpactMaterial = EPlugSurfaceMaterialId_Concrete;
    EPlugSurfaceMaterialId peakBodyImpactMaterial = EPlugSurfaceMaterialId_Concrete;
    // Eighth byte after five impact states and two materials, which aligns the floats below.
    // Another one-byte field could take its place without changing the record's size.
    u8 padding1 = 0;
    float frontWheelImpactBucket = 0.0f;
    float rearWheelImpactBucket = 0.0f;
    float bodyImpactBucket = 0.0f;
    u32 wheelContactCount = 0;
    u32 bodyContactCount = 0;
    GmVec3 bodyContactPointSum;
    GmVec3 bodyContactNormalSum;
};

// The first 24 bytes are 8 for the leading enums, bools and padding, 8 for the two ticks and 8 for
// the impact states, materials and padding. Three buckets and two counts give the 5 * 4.
static_assert(sizeof(SContacts) == 24 + 5 * 4 + 2 * sizeof(GmVec3));

struct SRadiusSteeringState {
    float steerAngle = 0.0f;
    float previousSteerSign = 0.0f;
    CSceneVehicleCarRadiusSteeringPhase phase = CSceneVehicleCarRadiusSteeringPhase_Idle;
    u8 padding0[3] = {};
};

// Two floats, the one-byte phase and three padding bytes: 8 + 1 + 3 = 12.
static_assert(sizeof(SRadiusSteeringState) == 12);

struct SSlipMemoryState {
    bool active = false;
    // Each bool in this record is followed by three zeroed bytes, since what comes next, or the
    // record's end, needs four-byte alignment.
    u8 padding0[3] = {};
    u32 lastTick = 0;
    u32 startTick = 0;
    u32 elapsedTicks = 0;
    u32 steeringMemoryTick = 0;
    bool steeringMemorySlip = false;
    u8 padding1[3] = {};
};

static_assert(sizeof(SSlipMemoryState) == 6 * 4);

struct SGearedDriveState {
    // Two one-byte enums, a bool and a padding byte fill the first four bytes, so the frame after
    // them starts aligned.
    CSceneVehicleCarEngineControlState engineState = CSceneVehicleCarEngineControlState_Steady;
    CSceneVehicleCarBurnoutPhase burnoutPhase = CSceneVehicleCarBurnoutPhase_Inactive;
    bool wheelSpeedOverrideActive = false;
    u8 padding0 = 0;
    // The race spawn frame.
    GmIso4 frameIso;
    GmVec3 scaledCurrentForce;
    GmVec3 burnoutCenter;
    float burnoutBaseRadius = 0.0f;
    float burnoutTargetRadius = 0.0f;
    u32 burnoutStartTick = 0;
    u32 burnoutExitStartTick = 0;
    GmVec3 burnoutContactNormal;
    float burnoutDirection = 0.0f;
    // Also read by the legacy engine step and TransmissionWeightedSpeed, so it matters outside the
    // geared-drive model too.
    GmVec3 localSpeed;
    float activeSteerSlowDownScale = 0.0f;
    bool wheelDriveSpeedInhibited = false;
    bool inputWindowExceeded = false;
    CSceneVehicleCarShiftDirection shiftDirection = CSceneVehicleCarShiftDirection_Up;
    u8 padding1 = 0;
    // HalfWheelSpan and HandlingSteps read this for the other models as well; it is 0 until
    // something sets it.
    float wheelLongitudinalSpan = 0.0f;
};

// The four vectors are the scaled force, burnout centre, contact normal and local speed. The seven
// scalars are two radii, two ticks, the direction, the slow-down scale and the span, and the last
// 4 covers the two bools, the shift direction and its padding.
static_assert(sizeof(SGearedDriveState) == 4 + sizeof(GmIso4) + 4 * sizeof(GmVec3) + 7 * 4 + 4);

// Forces and impulses accumulated between two physics callbacks.
struct SForceAccumulators {
    GmVec3 force;
    GmVec3 impulse;
};

// Switches of the per-tick integration. A new car is speed-blocked.
struct SIntegration {
    // The first three switch parts of IntegrateVehicle on or off independently; steering still
    // runs with all of them false.
    bool updateWheelVisuals = true;
    bool integrateWheels = true;
    bool integrateEngine = true;
    bool zeroHorizontalSpeed = false;
    bool speedBlocked = true;
    bool speedBlockedSecondary = true;
};

static_assert(sizeof(SIntegration) == 6);

struct SEngine {
    // Upper bound that ClampEngineInput applies to engineInputMemory.
    float engineInputMax = 11000.0f;
    float lowSpeedFeedbackGateScale = 1.0f;
    float lowSpeedFeedbackFrictionScale = 0.0f;
    float lowSpeedFeedbackForce = 0.0f;
    // The engine speed, reported as rpm.
    float engineInputMemory = 0.0f;
    float targetTransmissionInput = 0.0f;
    float slipRpmScale = 1.0f;
    // Shifting is blocked while this is above 0. EngineIntegrate may leave it slightly below 0, so
    // test for > 0 and not for a nonzero value.
    float shiftCooldown = 0.0f;
    // Set while in reverse.
    bool useLowSpeedGateB = false;
    u8 padding0[3] = {};
    s32 gearIndex = 1;

    // Keeps the input maximum and the two low-speed feedback scales.
    VANTOREL_HOST_DEVICE void Reset()
    {
        // Each value matches the member's initialiser, so a reset engine equals a new one apart
        // from the three kept fields. Change a default above and it must change here too.
        useLowSpeedGateB = false;
        engineInputMemory = 0.0f;
        gearIndex = 1;
        targetTransmissionInput = 0.0f;
        lowSpeedFeedbackForce = 0.0f;
        shiftCooldown = 0.0f;
        slipRpmScale = 1.0f;
    }
};

// Eight floats, the bool with its three padding bytes, and the gear index make ten four-byte
// units.
static_assert(sizeof(SEngine) == 10 * 4);

// A visual suspension spring.
struct SDynaPart {
    CMwId id;
    GmSpring<float> spring = DefaultSpring();

    // Leaves the id alone, so the part keeps its identity across a reset.
    void Reset() { spring.ClearVals(); }

    static GmSpring<float> DefaultSpring()
    {
        GmSpring<float> spring;
        // Stiffness and damping are set here because each new part takes its spring from this
        // function through the member initialiser.
        spring.stiffness = 120.0f;
        spring.damping = 3.0f;
        spring.ClearVals();
        return spring;
    }
};

}  // namespace scene_vehicle_car
