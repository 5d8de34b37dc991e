/*
 * Groups the car's tuning constants into plain value structs, ten of which
 * ReplayVehicleTuningDefinition holds directly as members. They carry no behaviour: code elsewhere
 * picks out the fields it needs, as VehicleBodyDynaParameters does with the body section.
 * GearedDriveScalars is the one function, giving generic code a single way to reach the geared
 * drive's scalars in records that store them differently. The assertions at the end stop the build
 * when a section's size changes, so a field added or removed here has to be matched wherever the
 * layout is mirrored.
 */
#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmVec3.h"
#include "engine/resources/material/EPlugSurfaceMaterialId.h"

#include <cstddef>

// The plain sections of the car tuning. Their byte layouts are copied as they
// stand into the GPU configuration, so field order and widths are a format.

struct ReplayVehicleTuningVisualSettings {
    float wheelSpeedBase = 0.0f;
    float wheelSpeedScale = 0.0f;
};

struct ReplayVehicleTuningSteering {
    float slewRate = 0.0f;
    float assistFullSpeed = 0.0f;
    float slowDownScale = 0.0f;
};

struct ReplayVehicleTuningSuspension {
    float wheelSpringCoef = 0.0f;
    float wheelDamperCoef = 0.0f;
    // The maximum comes before the minimum here, while the slope adherence pairs below put the
    // minimum first, so positional initialisation needs care.
    float damperModulationMaxAbsorb = 0.0f;
    float damperModulationMinAbsorb = 0.0f;
    // BuildVehicleWheelSetDefinition refuses a value that is not finite and otherwise hands it on
    // as the wheel set's restDamperAbsorb.
    float wheelRestDamperAbsorb = 0.0f;
    float wheelStaticSpringScale = 0.0f;
    float wheelAbsorbFollowCoef = 0.0f;
};

// Sixteen floats and then one material id, which therefore sits at offset 64.
struct ReplayVehicleTuningContactResponse {
    float bodyImpactFeedbackHighThreshold = 0.0f;
    float bodyImpactFeedbackLowThreshold = 0.0f;
    float wheelImpactFeedbackHighThreshold = 0.0f;
    float wheelImpactFeedbackLowThreshold = 0.0f;
    float bodyContactTangentLimitOther = 0.0f;
    float bodyContactTangentLimitMetal = 0.0f;
    // This pair runs metal then other, the reverse of the tangent limits above and the wheel
    // impulses below. Both members are floats, so swapping them would pass the size assertion and
    // silently exchange the two values.
    float bodyContactImpulseMetal = 0.0f;
    float bodyContactImpulseOther = 0.0f;
    float wheelContactImpulseOther = 0.0f;
    float wheelContactImpulseMetal = 0.0f;
    float pointImpulseAngularYScale = 0.0f;
    float pointImpulseAngularScale = 0.0f;
    float pointImpulseAngularSpeedMax = 0.0f;
    float pointImpulseLinearSpeedGrowthLimitSq = 0.0f;
    float specialContactImpulseMagnitude = 0.0f;
    float specialSolidFeedbackValue = 0.0f;
    EPlugSurfaceMaterialId singleMaterial = EPlugSurfaceMaterialId_Concrete;
};

// VehicleBodyDynaParameters reads seven of these fields to lay out the body's mass, centre of mass
// and inverse inertia, and its template finds them by name, so a rename must be made in every
// record passed to it.
struct ReplayVehicleTuningBodyAirResponse {
    float solidPhysicalMass = 0.0f;
    // Feeds the inverse inertia together with the box size. BuildVehicleDynaDefinition gives no
    // result when it is 0.
    float solidInertiaMass = 0.0f;
    GmVec3 solidInertiaBoxSize;
    // Counted in half extents of the box around the wheels' rest points, not in units of length:
    // 0.5 with a half extent of 1.2 moves the centre of mass by 0.6 along z.
    float solidCenterZHalfExtentScale = 0.0f;
    // Added to the mean height of the wheels' lowest points, so it is measured from there and not
    // from the solid's origin.
    float solidCenterYOffset = 0.0f;
    // Becomes maxStepDistance in the body's dynamics parameters.
    float solidPhysicalResponseCoefB = 0.0f;
    float airborneSolidFeedback0 = 0.0f;
    float airTorqueLinearCoef = 0.0f;
    float airTorqueQuadraticCoef = 0.0f;
    // Becomes forceScale in the body's dynamics parameters; the airborne value next to it is not
    // used there.
    float groundedSolidFeedback1 = 0.0f;
    float airborneSolidFeedback1 = 0.0f;
    float slopeAdherence1Min = 0.0f;
    float slopeAdherence1Max = 0.0f;
    float slopeAdherence2Min = 0.0f;
    float slopeAdherence2Max = 0.0f;
    // An integer among floats, but of the same four-byte width, so the threshold after it stays at
    // offset 72.
    u32 airControlMemoryTickWindow = 0;
    float airControlYSwitchThreshold = 0.0f;
};

struct ReplayVehicleRadiusSteeringTuning {
    float steerTorqueSpeedScale = 0.0f;
    float angularDampingLinear = 0.0f;
    float angularDampingQuadratic = 0.0f;
    float lateralFrictionLinear = 0.0f;
    float lateralFrictionQuadratic = 0.0f;
    float captureExitSideSpeedMax = 0.0f;
    float inputSteerRadiusScale = 0.0f;
    float slippingFrictionScale = 0.0f;
    float capturedAngleRate = 0.0f;
    float capturedAngleRadiusScale = 0.0f;
    float steerAngleLimit = 0.0f;
    float steerAngleFromInputScale = 0.0f;
};

// Mixes floats, tick counts and a flag, so bytes copied from it only make sense to a reader that
// gives each slot the same type.
struct ReplayVehicleSlipResponseTuning {
    float slippingAccelScale = 0.0f;
    u32 lateralSlowDownTickWindow = 0;
    float rolloverTorqueCap = 0.0f;
    u32 steeringMemoryTicks = 0;
    // The flag takes one byte at offset 16, and three bytes of padding follow so that the next u32
    // starts at 20. Padding has no dependable contents, so compare records by field and not by raw
    // bytes.
    bool slipSlowdownEnabled = false;
    u32 slipSlowdownTicks = 0;
    float longitudinalTorqueScale = 0.0f;
};

// Twenty-five four-byte fields make the asserted 100 bytes; the two durations are integers and the
// rest are floats.
struct ReplayVehicleBurnoutTuning {
    float reverseForceThreshold = 0.0f;
    float donutSpeedHigh = 0.0f;
    float donutSpeedLow = 0.0f;
    float lateralCorrectionScale = 0.0f;
    float angleTorqueScale = 0.0f;
    float angularDampingLinear = 0.0f;
    float angleReturnQuadratic = 0.0f;
    float tangentAngularDamping = 0.0f;
    float radiusCorrectionScale = 0.0f;
    float radiusCorrectionSpeedScale = 0.0f;
    float radiusMin = 0.0f;
    float tangentSpeedMax = 0.0f;
    float angleLimit = 0.0f;
    float angleLimitPositive = 0.0f;
    float angleLimitNegative = 0.0f;
    u32 durationTicks = 0;
    float driveFadeScale = 0.0f;
    float sideForceFadeScale = 0.0f;
    u32 exitDurationTicks = 0;
    float exitAccelFadeScale = 0.0f;
    float exitMinSpeed = 0.0f;
    float exitSteerGripScale = 0.0f;
    float exitBonusAccelScale = 0.0f;
    float wheelAngularSpeedOverride = 0.0f;
    float exitSideFrictionScale = 0.0f;
};

struct ReplayVehicleEngineInputTuning {
    float engineInputMaximum = 0.0f;
    float burnoutHoldInputRise = 0.0f;
    float airborneInputRise = 0.0f;
    float airborneInputFall = 0.0f;
    float groundInputBrake = 0.0f;
    float groundInputRise = 0.0f;
    float transitionInputRise = 0.0f;
    float groundInputFall = 0.0f;
    // In both transition pairs the high speed is stored before the low one.
    float forwardTransitionSpeedHigh = 0.0f;
    float forwardTransitionSpeedLow = 0.0f;
    float reverseTransitionSpeedHigh = 0.0f;
    float reverseTransitionSpeedLow = 0.0f;
};

struct ReplayVehicleTuningWater {
    float buoyancyForce = 0.0f;
    float splashHorizontalSpeedThreshold = 0.0f;
    float splashTotalSpeedThreshold = 0.0f;
    float angularLinearDamping = 0.0f;
    float angularSpeedDamping = 0.0f;
};

// The A and B settings are interleaved: A has its scale at offset 0 and its duration at 8, B at 4
// and 12.
struct ReplayVehicleTuningTurbo {
    float impulseScaleA = 0.0f;
    float impulseScaleB = 0.0f;
    u32 durationA = 0;
    u32 durationB = 0;
};

struct ReplayVehicleTuningFeedback {
    float surfaceBaseRate = 0.0f;
    float forceDivisor = 0.0f;
};

// The geared drive's scalars, which every handling model reads.
struct ReplayVehicleGearedDriveScalars {
    float forwardAccelBase = 0.0f;
    float forwardAccelSpeedCoef = 0.0f;
    float forwardAccelCapWhenSlipping = 0.0f;
    float forwardAccelCap = 0.0f;
    float speedLimitForce = 0.0f;
    float forceZScale = 0.0f;
    float sideForceToDriveTorqueScale = 0.0f;
    float slippingSteerTorqueScale = 0.0f;
    float lateralForceScale = 0.0f;
    float slippingSideFrictionScale = 0.0f;
    float sideFrictionSlipBlend = 0.0f;
    float driveSideFrictionSlipBlend = 0.0f;
    float slipRatioScale = 0.0f;
    float currentForceTorqueMin = 0.0f;
    float currentTorqueXScale = 0.0f;
    float currentTorqueZScale = 0.0f;
    float perSlippingWheelAccelScale = 0.0f;
    float lowSpeedBSlippingGripScale = 0.0f;
    float forwardAccelCapWhenSlippingReverse = 0.0f;
    float forwardAccelCapReverse = 0.0f;
    float dirtSlideSideForceScale = 0.0f;
    float dirtSlideGateScale = 0.0f;
    float dirtSlideForwardForceScale = 0.0f;
    float dirtSlideForwardGateScale = 0.0f;
};

// The scalars of a geared-drive tuning record: the engine's records derive
// from them; the device's holds them as a member, which keeps its standard
// layout.
template <typename GearedDriveTuning>
VANTOREL_HOST_DEVICE const ReplayVehicleGearedDriveScalars& GearedDriveScalars(const GearedDriveTuning& geared)
{
    // Decided at compile time for each record type. The branch not taken is discarded, so a record
    // with a scalars member need not convert to the scalars type, and one that derives from it
    // needs no such member. Either way the result refers into the argument, so it must not outlive
    // the record passed in; a temporary would leave it dangling.
    if constexpr (requires { geared.scalars; }) {
        return geared.scalars;
    } else {
        // Converts implicitly to the base class, without a copy.
        return geared;
    }
}

// These catch a field added, removed or widened, but not two fields of equal width changing
// places: the twelve floats of the radius steering section total 48 bytes in any order. Reordering
// needs a check by hand.
static_assert(sizeof(ReplayVehicleTuningVisualSettings) == 8);
static_assert(sizeof(ReplayVehicleTuningSteering) == 12);
static_assert(sizeof(ReplayVehicleTuningSuspension) == 28);
static_assert(sizeof(ReplayVehicleTuningContactResponse) == 68);
static_assert(offsetof(ReplayVehicleTuningContactResponse, singleMaterial) == 64);
static_assert(sizeof(ReplayVehicleTuningBodyAirResponse) == 76);
static_assert(sizeof(ReplayVehicleRadiusSteeringTuning) == 48);
static_assert(sizeof(ReplayVehicleSlipResponseTuning) == 28);
static_assert(offsetof(ReplayVehicleSlipResponseTuning, slipSlowdownEnabled) == 16);
static_assert(sizeof(ReplayVehicleBurnoutTuning) == 100);
static_assert(sizeof(ReplayVehicleEngineInputTuning) == 48);
static_assert(sizeof(ReplayVehicleGearedDriveScalars) == 96);
static_assert(sizeof(ReplayVehicleTuningWater) == 20);
static_assert(sizeof(ReplayVehicleTuningTurbo) == 16);
static_assert(sizeof(ReplayVehicleTuningFeedback) == 8);
