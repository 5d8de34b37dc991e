#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmNat2.h"
#include "engine/core/math/GmVec2.h"
#include "engine/core/math/GmVec3.h"
#include "engine/game/vehicle_definition/ReplayVehicleTuningSections.h"

#include <cstddef>
#include <type_traits>

// The fixed blocks and records of the GPU static configuration: the car's
// tuning with its curves and gear tables as slices of shared arrays, its
// collision shapes, force fields and the water grid. The device reads them
// in place, so their byte layout is a format.
namespace vantorel::simulation {

enum class CudaHandlingSpecialization : u8 {
    Generic = 0,
    Legacy = 1,
    GearedDriveDry = 2,
    GearedDriveWater = 3,
};

enum class CudaTuningCurveId : u32 {
    LateralContactSlowDownFromSpeed = 0,
    MaxSideFrictionFromSpeed = 1,
    RolloverLateralFromSpeed = 2,
    RolloverLateralCoefficientFromAngle = 3,
    WheelVisualSteerAngleFromSpeed = 4,
    SteeringDriveTorqueFromSpeed = 5,
    SteerSlowDownFromSpeed = 6,
    SuspensionDamperAbsorbModulation = 7,
    AirControlZScale = 8,
    RadiusSteeringRadiusFromSpeed = 9,
    RadiusSteeringMaxFrictionFromSpeed = 10,
    SlipResponseAccelFromSpeed = 11,
    SlipResponseSlippingAccelFromSpeed = 12,
    ReverseGearAccelFromSpeed = 13,
    BurnoutRolloverLateralFromSpeedRatio = 14,
    BurnoutRadiusFromSpeed = 15,
    BurnoutLateralSpeedFromRadius = 16,
    DonutRolloverFromSpeed = 17,
    BurnoutRolloverFromSpeed = 18,
    SplashVerticalImpulse = 19,
    SplashHorizontalImpulse = 20,
    WaterFrictionFromSpeed = 21,
    SurfaceFeedback = 22,
    VehicleFeedbackRamp1 = 23,
    VehicleFeedbackRamp0 = 24,
    VehicleDefault30To100 = 25,
};
inline constexpr u32 CudaTuningCurveCount = 26;

// Set in a curve's flags when every key position is finite and none is
// smaller than the one before it.
inline constexpr u32 CudaTuningCurvePositionsNondecreasing = 1;

struct CudaTuningCurve {
    u32 firstKey = 0;
    u32 keyCount = 0;
    // Constant 0, linear 1.
    u32 interpolation = 0;
    u32 reserved = 0;
};

struct CudaTuningCurveKey {
    float position = 0.0f;
    float value = 0.0f;
};

enum class CudaTransmissionArrayId : u32 {
    GearSpeedRatio = 0,
    UpshiftThreshold = 1,
    DownshiftThreshold = 2,
    RpmWanted = 3,
    TargetInputBias = 4,
    RpmDelta = 5,
};
inline constexpr u32 CudaTransmissionArrayCount = 6;

struct CudaTransmissionArray {
    u32 firstValue = 0;
    u32 valueCount = 0;
};

struct CudaVehicleGearedDriveTuning {
    ReplayVehicleGearedDriveScalars scalars;
    float reverseSpeedNorm = 0.0f;
    ReplayVehicleBurnoutTuning burnout;
    ReplayVehicleEngineInputTuning input;
    CudaTransmissionArray transmissionArrays[CudaTransmissionArrayCount]{};
};

struct CudaVehicleTuning {
    float engineSpeedNorm = 0.0f;
    float lowSpeedFrictionMagnitude = 0.0f;
    float lowSpeedLinearDamping = 0.0f;
    u32 wheelForceMode = 0;
    u32 handlingModel = 0;
    ReplayVehicleTuningVisualSettings visual;
    ReplayVehicleTuningSteering steering;
    ReplayVehicleTuningSuspension suspension;
    // Its three bytes after the single material are a gap, zero in an image.
    ReplayVehicleTuningContactResponse contactResponse;
    ReplayVehicleTuningBodyAirResponse bodyAirResponse;
    ReplayVehicleRadiusSteeringTuning radiusSteering;
    // Its three bytes after the slowdown switch are a gap, zero in an image.
    ReplayVehicleSlipResponseTuning slipResponse;
    CudaVehicleGearedDriveTuning gearedDrive;
    ReplayVehicleTuningWater water;
    ReplayVehicleTuningTurbo turbo;
    ReplayVehicleTuningFeedback feedback;
    CudaTuningCurve curves[CudaTuningCurveCount]{};
};

struct CudaWaterGrid {
    u8 present = 0;
    u8 zero0[3]{};
    GmVec2 cellSize;
    GmVec2 origin;
    GmNat2 dimensions;
    // Dry 0, water 1: the cells outside the grid.
    u32 outsideOccupancy = 0;
    u32 outsidePlaneIndex = 0;
    float surfaceHeight = 0.0f;
    float secondaryCullHeight = 0.0f;
};

inline constexpr u32 CudaNoShapeIndex = 0xFFFFFFFFu;

struct CudaVehicleCollisionShape {
    u32 surfaceType = 0;
    // Relative to the parent shape, or to the body for a root.
    GmIso4 localPose;
    GmIso4 bodyPose;
    GmBoxAligned localBounds;
    u16 localMaterial = 0;
    u8 zero0[2]{};
    u32 surfaceMaterial = 0;
    // The wheel whose collision role the shape carries; none for the body.
    u32 wheelIndex = CudaNoShapeIndex;
    u32 parentShapeIndex = CudaNoShapeIndex;
    u32 archiveOrder = 0;
    // Post-order: every shape after its descendants.
    u32 traversalOrder = 0;
};

enum class CudaForceFieldType : u32 {
    Uniform = 0,
    Ball = 1,
};

struct CudaForceField {
    CudaForceFieldType type = CudaForceFieldType::Uniform;
    // Uniform: the acceleration; ball: the centre.
    GmVec3 vector;
    float radius = 0.0f;
    float strength = 0.0f;
};

static_assert(sizeof(CudaTuningCurve) == 16 && sizeof(CudaTuningCurveKey) == 8);
static_assert(sizeof(CudaTransmissionArray) == 8);
static_assert(sizeof(CudaVehicleGearedDriveTuning) == 296);
static_assert(offsetof(CudaVehicleGearedDriveTuning, reverseSpeedNorm) == 96);
static_assert(offsetof(CudaVehicleGearedDriveTuning, burnout) == 100);
static_assert(offsetof(CudaVehicleGearedDriveTuning, input) == 200);
static_assert(offsetof(CudaVehicleGearedDriveTuning, transmissionArrays) == 248);
static_assert(sizeof(CudaVehicleTuning) == 1044);
static_assert(offsetof(CudaVehicleTuning, wheelForceMode) == 12);
static_assert(offsetof(CudaVehicleTuning, handlingModel) == 16);
static_assert(offsetof(CudaVehicleTuning, visual) == 20);
static_assert(offsetof(CudaVehicleTuning, steering) == 28);
static_assert(offsetof(CudaVehicleTuning, suspension) == 40);
static_assert(offsetof(CudaVehicleTuning, contactResponse) == 68);
static_assert(offsetof(CudaVehicleTuning, bodyAirResponse) == 136);
static_assert(offsetof(CudaVehicleTuning, radiusSteering) == 212);
static_assert(offsetof(CudaVehicleTuning, slipResponse) == 260);
static_assert(offsetof(CudaVehicleTuning, gearedDrive) == 288);
static_assert(offsetof(CudaVehicleTuning, water) == 584);
static_assert(offsetof(CudaVehicleTuning, turbo) == 604);
static_assert(offsetof(CudaVehicleTuning, feedback) == 620);
static_assert(offsetof(CudaVehicleTuning, curves) == 628);
static_assert(sizeof(CudaWaterGrid) == 44);
static_assert(offsetof(CudaWaterGrid, cellSize) == 4 && offsetof(CudaWaterGrid, dimensions) == 20);
static_assert(offsetof(CudaWaterGrid, outsideOccupancy) == 28 && offsetof(CudaWaterGrid, secondaryCullHeight) == 40);
static_assert(sizeof(CudaVehicleCollisionShape) == 148 && alignof(CudaVehicleCollisionShape) == 4);
static_assert(offsetof(CudaVehicleCollisionShape, localPose) == 4);
static_assert(offsetof(CudaVehicleCollisionShape, bodyPose) == 52);
static_assert(offsetof(CudaVehicleCollisionShape, localBounds) == 100);
static_assert(offsetof(CudaVehicleCollisionShape, localMaterial) == 124);
static_assert(offsetof(CudaVehicleCollisionShape, surfaceMaterial) == 128);
static_assert(offsetof(CudaVehicleCollisionShape, wheelIndex) == 132);
static_assert(offsetof(CudaVehicleCollisionShape, parentShapeIndex) == 136);
static_assert(offsetof(CudaVehicleCollisionShape, archiveOrder) == 140);
static_assert(offsetof(CudaVehicleCollisionShape, traversalOrder) == 144);
static_assert(sizeof(CudaForceField) == 24 && offsetof(CudaForceField, radius) == 16);
static_assert(std::is_trivially_copyable_v<CudaVehicleTuning>);
static_assert(std::is_trivially_copyable_v<CudaVehicleCollisionShape>);

}  // namespace vantorel::simulation
