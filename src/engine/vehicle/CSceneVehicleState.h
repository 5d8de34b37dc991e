#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmVec3.h"

// The vehicle's records that presentation reads and runtime clones save.
// Clones are hashed and compared as bytes, so these records have no implicit
// padding: where alignment needs a gap, a zeroed padding member fills it.
namespace scene_vehicle {

// The vehicle at one moment, as presentation and the race camera read it.
struct SVehicleState {
    float forwardSpeed = 0.0f;
    float sideSpeed = 0.0f;
    float steeringControl = 0.0f;
    float lowSpeedGateA = 0.0f;
    float lowSpeedGateB = 0.0f;
    u32 turboActive = 0;
    float turboProgressRatio = 0.0f;
    u32 wheelSpeedOverrideActive = 0;
    float surfaceFeedbackAccumulator = 0.0f;
    float feedbackSideSpringValue = 0.0f;
    float feedbackForwardSpringValue = 0.0f;
    float feedbackRamp1 = 0.0f;
    float feedbackRamp0 = 0.0f;
    // Zero until a reset makes it the identity.
    GmIso4 corpusIso;
    u32 vehicleEvent0Value = 1;
    u32 waterSplashEventCounter = 1;
    GmVec3 localLinearSpeed;
    float materialFeedbackSpeed = 0.0f;
    float materialFeedbackIntensity = 0.0f;

    // Zeros, the identity pose and both event values 1.
    void VehicleStateReset();
    void VehicleStateSet(const SVehicleState& rhs) { *this = rhs; }
    // Floats blended as from * (1 - blend) + to * blend, the pose through
    // GmIso4::SetBlend; the flags and event values taken from to.
    void VehicleStateSetBlend(const SVehicleState& from, const SVehicleState& to, float blend);
};

static_assert(sizeof(SVehicleState) == 13 * 4 + sizeof(GmIso4) + 2 * 4 + sizeof(GmVec3) + 2 * 4);

// The two physics ticks a replayed (zombie) vehicle is presented between.
struct SStateSampleWindow {
    u32 previousTick = 0;
    u32 currentTick = 0;
};

struct SEventSlot {
    bool initialized = false;
    u8 padding0[3] = {};
    u32 value = 1;
};

static_assert(sizeof(SEventSlot) == 8);

struct SWaterState {
    GmBoxAligned boxLocal{{0.0f, 0.0f, 0.0f}, {-1.0f, -1.0f, -1.0f}};
    bool splashPending = false;
    u8 padding0[3] = {};
    GmVec3 splashLocalSpeed;
};

static_assert(sizeof(SWaterState) == sizeof(GmBoxAligned) + 4 + sizeof(GmVec3));

// from * (1 - blend) + to * blend: the factor first, then both products,
// then their sum.
inline float BlendVehicleStateValue(float from, float to, float blend)
{
    const float fromFactor = 1.0f - blend;
    return from * fromFactor + to * blend;
}

}  // namespace scene_vehicle
