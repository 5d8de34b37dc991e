/*
 * Fixes the byte layout of a simulated car, its wheels and its rigid body as shared by host and
 * device. CudaVehicleState holds what the kernels advance, CudaVehiclePassthroughState what they
 * only carry, and CudaDynamicBodyState the body with its three dynamics states. Gaps that
 * alignment would leave are spelled out as zeroed members, and the assertions at the end compare
 * each record's size with the sum of its parts. A field added, widened or moved therefore has to
 * be matched in the padding and in those sums.
 */
#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmSpring.h"
#include "engine/core/math/GmVec3.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/dynamics/CHmsDynaParams.h"
#include "engine/scene/mobil/CSceneMobil.h"
#include "engine/solid/CPlugPhysicalParameters.h"
#include "engine/vehicle/CSceneVehicle.h"
#include "engine/vehicle/car/CSceneVehicleCarRecords.h"
#include "engine/vehicle/car/CSceneVehicleCarWheel.h"
#include "simulation/gpu_layouts/CudaStateBuildingBlocks.h"

// The car and its rigid body as the GPU kernels carry them. The engine's
// records are embedded whole; their one-byte enumerations are widened.
namespace vantorel::simulation {

// Sizes the wheel arrays of both the simulated and the passthrough record, so changing it alters
// both layouts.
inline constexpr u32 CudaWheelCapacity = 4;
inline constexpr u32 CudaCollisionReplacementInlineCapacity = 1;
inline constexpr u32 CudaCollisionReplacementOverflowCapacity = 511;
// 1 inline + 511 overflow = 512 replacements in all. CudaDynamicBodyState has room for the inline
// one only, so the overflow entries need storage outside that record.
inline constexpr u32 CudaCollisionReplacementCapacity =
    CudaCollisionReplacementInlineCapacity + CudaCollisionReplacementOverflowCapacity;
inline constexpr u32 CudaDynaPartSpringCount = 4;

using CudaSimulationWheel = scene_vehicle_car::SSimulationWheel;

// One wheel in 472 bytes: 12 for the leading scalars, 96 for two poses, 12 for the force point,
// 164 for the real-time state, 184 for two physics states and 4 for the closing flag with its
// padding.
struct CudaWheelState {
    u8 killsLateralSpeedOnContact = 0;
    // Named padding brings axle to offset 4. Unnamed padding would have unspecified contents, so
    // two equal wheels could differ when compared byte by byte.
    u8 zero0[3]{};
    u32 axle = 0;
    float rollingRadius = 0.0f;
    GmIso4 restPose;
    GmIso4 currentPose;
    GmVec3 forceApplicationPoint;
    CudaSimulationWheel::SRealTimeState realTime;
    CudaSimulationWheel::SState previousPhysics;
    CudaSimulationWheel::SState currentPhysics;
    // The car moved this wheel's surface since its binding.
    u8 surfaceMovedByUpdate = 0;
    // Rounds the wheel up to a multiple of 4, so that consecutive wheels in an array have no
    // hidden gap between them.
    u8 zero1[3]{};
};

// One frame of the car's presented state, field for field.
struct CudaVehicleCarFrameState {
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
    // Starts at byte 52, after thirteen 4-byte fields. An assertion below pins this offset, so a
    // field inserted above it breaks the build.
    GmIso4 corpusIso;
    // This and the next counter start at 1, unlike the other scalars here, so a frame cleared to
    // zero bytes is not the same as a default one.
    u32 vehicleEvent0Value = 1;
    u32 waterSplashEventCounter = 1;
    GmVec3 localLinearSpeed;
    float materialFeedbackSpeed = 0.0f;
    float materialFeedbackIntensity = 0.0f;
    float engineInputMemory = 0.0f;
    u8 airControlRefreshMemory = 0;
    u8 zero0[3]{};
    // Lands at byte 136: 52 + 48 for the pose, 8 for the two counters, 12 for the speed, 12 for
    // three floats and 4 for the flag with its padding.
    u32 engineControlState = 0;
    u32 shiftDirection = 0;
    u8 hasWheelContact = 0;
    u8 hasBodyContact = 0;
    u8 zero1[2]{};
    float bodyContactVerticalAngle = 0.0f;
    u8 bodyContactZPositive = 0;
    u8 zero2[3]{};
    float bodyContactHorizontalAngle = 0.0f;
    u8 noGroundFrictionGuard = 0;
    u8 zero3[3]{};
};

// The two physics frames; the asynchronous ones travel with the passthrough.
struct CudaFrameHistory {
    CudaVehicleCarFrameState physicsPrevious;
    CudaVehicleCarFrameState physicsCurrent;
};

// The simulated car in 2820 bytes, of which the wheels take 1892 and the two physics frames 328.
// Member order is part of the layout: the size assertion catches a change of total, but not two
// members of equal size changing places.
struct CudaVehicleState {
    CSceneMobil::RuntimeClone mobil;
    // The mobil record is 2 bytes long, and these two bring the event slots to offset 4.
    u8 zero0[2]{};
    CSceneVehicle::SEventSlot vehicleEvents[CSceneVehicle::EVehicleEvent_Count]{};
    CSceneVehicle::SWaterState water;
    // Takes 4 bytes ahead of the elements, then four wheels of 472 bytes: 4 + 1888 = 1892.
    CudaFixedArray<CudaWheelState, CudaWheelCapacity> wheels;
    scene_vehicle_car::SControls controls;
    scene_vehicle_car::SFeedback feedback;
    float linearSpeedCap = 0.0f;
    scene_vehicle_car::SIntegration integration;
    // The integration record is 6 bytes long, so two more are needed before the frame history,
    // whose floats need 4-byte alignment.
    u8 zero1[2]{};
    CudaFrameHistory frameHistory;
    scene_vehicle_car::SEngine engine;
    float reverseGearSpeedThreshold = 0.0f;
    scene_vehicle_car::STurbo turbo;
    scene_vehicle_car::SAirControl airControl;
    scene_vehicle_car::SContacts contacts;
    scene_vehicle_car::SRadiusSteeringState radiusSteering;
    scene_vehicle_car::SSlipMemoryState slipMemory;
    scene_vehicle_car::SGearedDriveState gearedDrive;
    u32 lastComputeForcesTick = 0;
    GmSpring<float> dynaPartSprings[CudaDynaPartSpringCount]{};
    scene_vehicle_car::SForceAccumulators forceAccumulators;
};

// The asynchronous pair of wheel states, 2 * 92 = 184 bytes. The physics pair of the same type
// sits in CudaWheelState.
struct CudaWheelPassthroughState {
    CudaSimulationWheel::SState previousAsync;
    CudaSimulationWheel::SState currentAsync;
};

// What the kernels carry without simulating, so that a decoded clone
// restores exactly.
struct CudaVehiclePassthroughState {
    u8 updateAsync = 1;
    u8 networked = 0;
    u8 zero0[2]{};
    u32 predictionDelayTicks = 0;
    // 12 bytes, 4 more than the 8-byte window it may hold.
    CudaOptional<CSceneVehicle::SStateSampleWindow> stateSampleWindow;
    float asyncPeriodSeconds = 0.0f;
    CudaVehicleCarFrameState asyncCurrent;
    CudaVehicleCarFrameState asyncPrevious;
    CudaWheelPassthroughState wheels[CudaWheelCapacity]{};
};

// The rigid body in 744 bytes, 528 of them for three dynamics states of 176 bytes each.
struct CudaDynamicBodyState {
    CudaOptional<float> maxAngularSpeed;
    CHmsDynaParams parameters;
    CPlugPhysicalParameters physicalParameters;
    GmIso4 corpusLocalIso;
    CHmsDyna::CHmsStateDyna temporary;
    CHmsDyna::CHmsStateDyna write;
    CHmsDyna::CHmsStateDyna current;
    // One 12-byte vector behind 4 bytes of bookkeeping, 16 in all.
    CudaFixedArray<GmVec3, CudaCollisionReplacementInlineCapacity> collisionReplacements;
    u8 dynamicActive = 0;
    u8 zero0[3]{};
    u32 dynamicType = 0;
};

// The engine records as embedded: a change to any of them changes the
// layout for host and device alike and needs a new schema version.
static_assert(sizeof(CSceneMobil::RuntimeClone) == 2);
// The sizes are written as plain numbers, so a change inside an engine record stops the build here
// instead of silently shifting the members behind it.
static_assert(sizeof(CSceneVehicle::SEventSlot) == 8 && sizeof(CSceneVehicle::SWaterState) == 40);
static_assert(sizeof(CSceneVehicle::SStateSampleWindow) == 8);
static_assert(sizeof(CudaSimulationWheel::SState) == 92 && sizeof(CudaSimulationWheel::SRealTimeState) == 164);
static_assert(sizeof(scene_vehicle_car::SControls) == 24 && sizeof(scene_vehicle_car::SFeedback) == 64);
static_assert(sizeof(scene_vehicle_car::SIntegration) == 6 && sizeof(scene_vehicle_car::SEngine) == 40);
static_assert(sizeof(scene_vehicle_car::STurbo) == 32 && sizeof(scene_vehicle_car::SAirControl) == 20);
static_assert(sizeof(scene_vehicle_car::SContacts) == 68 && sizeof(scene_vehicle_car::SRadiusSteeringState) == 12);
static_assert(sizeof(scene_vehicle_car::SSlipMemoryState) == 24 && sizeof(scene_vehicle_car::SGearedDriveState) == 132);
static_assert(sizeof(scene_vehicle_car::SForceAccumulators) == 24 && sizeof(GmSpring<float>) == 20);
static_assert(sizeof(CHmsDynaParams) == 68 && sizeof(CPlugPhysicalParameters) == 68);
static_assert(sizeof(CHmsDyna::CHmsStateDyna) == 176);

// The terms follow the order of the members. When a field is added, extend the matching sum rather
// than replacing it with a total, so that it still shows where the bytes go.
static_assert(sizeof(CudaWheelState) == 12 + 96 + 12 + 164 + 2 * 92 + 4);
static_assert(sizeof(CudaVehicleCarFrameState) == 13 * 4 + 48 + 8 + 12 + 12 + 4 + 8 + 4 + 4 + 4 + 4 + 4);
static_assert(offsetof(CudaVehicleCarFrameState, corpusIso) == 52);
static_assert(offsetof(CudaVehicleCarFrameState, engineControlState) == 136);
// The first three terms are the mobil with its padding (4), the event slots (16) and the water
// state (40). The 8 further on is the integration record with its two padding bytes.
static_assert(sizeof(CudaVehicleState) ==
              4 + 16 + 40 + (4 + 4 * sizeof(CudaWheelState)) + 24 + 64 + 4 + 8 + 2 * sizeof(CudaVehicleCarFrameState) +
                  40 + 4 + 32 + 20 + 68 + 12 + 24 + 132 + 4 + 80 + 24);
static_assert(sizeof(CudaVehiclePassthroughState) == 8 + 12 + 4 + 2 * sizeof(CudaVehicleCarFrameState) + 4 * 184);
static_assert(sizeof(CudaDynamicBodyState) == 8 + 68 + 68 + 48 + 3 * 176 + 16 + 8);

}  // namespace vantorel::simulation
