/*
 * Stores the car tuning's curves as named optional fields and lists them again as member pointers,
 * so code can use a curve by name or loop over them by index. A slot needs an object to act on:
 * curves.*ReplayVehicleTuningCurveSlots[0] is the lateralContactSlowDownFromSpeed of that object.
 * Fields and slots must keep the same order, because the index stands for the curve's number;
 * adding or moving one means editing both lists, and an addition also raises CurveCount.
 */
#pragma once

#include "engine/game/vehicle_definition/ReplayTuningCurveDefinition.h"

#include <array>
#include <optional>

// The tuning's curves, in the order the GPU layout numbers them.
struct ReplayVehicleTuningCurves {
    // An empty optional means that the curve is absent, which differs from a curve present with no
    // keys. Test it before use, since dereferencing an empty optional is undefined.
    std::optional<ReplayTuningCurveDefinition> lateralContactSlowDownFromSpeed;
    std::optional<ReplayTuningCurveDefinition> maxSideFrictionFromSpeed;
    std::optional<ReplayTuningCurveDefinition> rolloverLateralFromSpeed;
    std::optional<ReplayTuningCurveDefinition> rolloverLateralCoefficientFromAngle;
    std::optional<ReplayTuningCurveDefinition> wheelVisualSteerAngleFromSpeed;
    std::optional<ReplayTuningCurveDefinition> steeringDriveTorqueFromSpeed;
    std::optional<ReplayTuningCurveDefinition> steerSlowDownFromSpeed;
    std::optional<ReplayTuningCurveDefinition> suspensionDamperAbsorbModulation;
    std::optional<ReplayTuningCurveDefinition> airControlZScale;
    std::optional<ReplayTuningCurveDefinition> radiusSteeringRadiusFromSpeed;
    std::optional<ReplayTuningCurveDefinition> radiusSteeringMaxFrictionFromSpeed;
    std::optional<ReplayTuningCurveDefinition> slipResponseAccelFromSpeed;
    std::optional<ReplayTuningCurveDefinition> slipResponseSlippingAccelFromSpeed;
    std::optional<ReplayTuningCurveDefinition> reverseGearAccelFromSpeed;
    std::optional<ReplayTuningCurveDefinition> burnoutRolloverLateralFromSpeedRatio;
    std::optional<ReplayTuningCurveDefinition> burnoutRadiusFromSpeed;
    std::optional<ReplayTuningCurveDefinition> burnoutLateralSpeedFromRadius;
    std::optional<ReplayTuningCurveDefinition> donutRolloverFromSpeed;
    std::optional<ReplayTuningCurveDefinition> burnoutRolloverFromSpeed;
    std::optional<ReplayTuningCurveDefinition> splashVerticalImpulse;
    std::optional<ReplayTuningCurveDefinition> splashHorizontalImpulse;
    std::optional<ReplayTuningCurveDefinition> waterFrictionFromSpeed;
    std::optional<ReplayTuningCurveDefinition> surfaceFeedback;
    // Ramp1 is at index 23 and Ramp0 at 24, in the fields and in the slots alike; reordering just
    // one of the lists would silently exchange the curves.
    std::optional<ReplayTuningCurveDefinition> vehicleFeedbackRamp1;
    std::optional<ReplayTuningCurveDefinition> vehicleFeedbackRamp0;
    // Last, at index 25. A curve appended after it leaves the existing indices alone, while one
    // inserted higher up shifts those that follow.
    std::optional<ReplayTuningCurveDefinition> vehicleDefault30To100;

    // Sets the length of the slot array. A 27th entry there fails to compile until this is raised,
    // but raising it without a new entry compiles and leaves a null member pointer at the end,
    // which must not be applied to an object.
    static constexpr u32 CurveCount = 26;

    // Compares field by field: presence first, then interpolation and keys.
    friend bool operator==(const ReplayVehicleTuningCurves&, const ReplayVehicleTuningCurves&) = default;
};

using ReplayVehicleTuningCurveSlot = std::optional<ReplayTuningCurveDefinition> ReplayVehicleTuningCurves::*;

// Every curve, in declaration order.
inline constexpr std::array<ReplayVehicleTuningCurveSlot, ReplayVehicleTuningCurves::CurveCount>
    ReplayVehicleTuningCurveSlots{
        &ReplayVehicleTuningCurves::lateralContactSlowDownFromSpeed,
        &ReplayVehicleTuningCurves::maxSideFrictionFromSpeed,
        &ReplayVehicleTuningCurves::rolloverLateralFromSpeed,
        &ReplayVehicleTuningCurves::rolloverLateralCoefficientFromAngle,
        &ReplayVehicleTuningCurves::wheelVisualSteerAngleFromSpeed,
        &ReplayVehicleTuningCurves::steeringDriveTorqueFromSpeed,
        &ReplayVehicleTuningCurves::steerSlowDownFromSpeed,
        &ReplayVehicleTuningCurves::suspensionDamperAbsorbModulation,
        &ReplayVehicleTuningCurves::airControlZScale,
        &ReplayVehicleTuningCurves::radiusSteeringRadiusFromSpeed,
        &ReplayVehicleTuningCurves::radiusSteeringMaxFrictionFromSpeed,
        &ReplayVehicleTuningCurves::slipResponseAccelFromSpeed,
        &ReplayVehicleTuningCurves::slipResponseSlippingAccelFromSpeed,
        &ReplayVehicleTuningCurves::reverseGearAccelFromSpeed,
        &ReplayVehicleTuningCurves::burnoutRolloverLateralFromSpeedRatio,
        &ReplayVehicleTuningCurves::burnoutRadiusFromSpeed,
        &ReplayVehicleTuningCurves::burnoutLateralSpeedFromRadius,
        &ReplayVehicleTuningCurves::donutRolloverFromSpeed,
        &ReplayVehicleTuningCurves::burnoutRolloverFromSpeed,
        &ReplayVehicleTuningCurves::splashVerticalImpulse,
        &ReplayVehicleTuningCurves::splashHorizontalImpulse,
        &ReplayVehicleTuningCurves::waterFrictionFromSpeed,
        &ReplayVehicleTuningCurves::surfaceFeedback,
        &ReplayVehicleTuningCurves::vehicleFeedbackRamp1,
        &ReplayVehicleTuningCurves::vehicleFeedbackRamp0,
        &ReplayVehicleTuningCurves::vehicleDefault30To100,
    };
