/*
 * Holds the car tuning's curves, each in its own optional, so that a missing curve can be told
 * from one without keys. The order of the fields carries meaning, since a curve's position stands
 * for its number. Moving or inserting a field shifts the ones after it, so the GPU layout has to
 * change along with it.
 */
#pragma once

#include "engine/game/vehicle/ReplayTuningCurveDefinition.h"

#include <optional>

// The tuning's curves, in the order the GPU layout numbers them.
struct ReplayVehicleTuningCurves {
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
    // Ramp1 stands before Ramp0, at positions 23 and 24 counted from 0; putting them in numeric
    // order would swap the two curves.
    std::optional<ReplayTuningCurveDefinition> vehicleFeedbackRamp1;
    std::optional<ReplayTuningCurveDefinition> vehicleFeedbackRamp0;
    std::optional<ReplayTuningCurveDefinition> vehicleDefault30To100;

    // Written by hand, so it must change with the fields above; positions run from 0 to 25.
    static constexpr u32 CurveCount = 26;

    // Two absent curves are equal, while an absent one differs from a present one even if that has
    // no keys.
    friend bool operator==(const ReplayVehicleTuningCurves&, const ReplayVehicleTuningCurves&) = default;
};
