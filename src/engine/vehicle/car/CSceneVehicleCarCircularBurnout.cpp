/*
 * Computes one step of the circular drift. It first checks that the drift may go on, then finds
 * the car's place on the circle in car space: a radial direction to the centre, a tangent, and the
 * speeds along both. From these come a pull towards the centre, a correction of the sliding speed
 * and the yaw, roll and pitch torques. The burnout phase in the geared drive state is both the
 * entry condition and the way an exit is reported.
 */
#include "engine/core/binary32/Binary32.h"
#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/vehicle/SceneVehicleMath.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

#include <cmath>

// The forces of a donut: the car is held on a circle around the burnout
// centre, kept sliding sideways at the speed its radius asks and yawed
// towards the centre. Any exit condition ends the drift; the model then turns
// it into a timed spin.

namespace dynamics = SceneVehicleCarDynamics;

namespace scene_vehicle_car_circular_burnout_detail {

// The yaw torque that turns the car back towards its place on the circle,
// or damps its yaw rate when it already turns that way.
float ReturnTorque(const CSceneVehicleCarBurnoutTuning& burnout, float angleNorm, float yawRate)
{
    // Angles are in half turns, from -1 to 1, and the two halves mirror each other. With positive
    // tuning both formulas oppose the yaw rate; they differ in strength. The quadratic weight is 1
    // at angle 0 and fades to 0 at a half turn: at -0.25, d is 0.75 and the weight 0.5625.
    if (angleNorm <= 0.0f) {
        if (!(yawRate > 0.0f)) {
            const float d = angleNorm + 1.0f;
            return -burnout.angleReturnQuadratic * yawRate * (d * d);
        }
        return -burnout.angularDampingLinear * yawRate;
    }
    if (!(yawRate < 0.0f)) {
        const float d = angleNorm - 1.0f;
        return -burnout.angleReturnQuadratic * yawRate * (d * d);
    }
    return -burnout.angularDampingLinear * yawRate;
}

float TangentDamping(const CSceneVehicleCarBurnoutTuning& burnout, float angleNorm, float tangentRate)
{
    // Damps only when the motion around the centre has the opposite sign to the angle; an angle of
    // exactly 0 counts with the negative side.
    if ((angleNorm <= 0.0f && tangentRate > 0.0f) || (angleNorm > 0.0f && tangentRate < 0.0f)) {
        return -burnout.tangentAngularDamping * tangentRate;
    }
    return 0.0f;
}

}  // namespace scene_vehicle_car_circular_burnout_detail

// Exits come in two kinds. A failed drift condition or a tilted ground normal returns before any
// force is added. The later checks on tangent speed, radius and angle only change the phase, so
// the remaining forces of this step are still applied.
void CSceneVehicleCar::ApplyCircularBurnoutForces(const CSceneVehicleCarTuning& tuning, const GmVec3& /*currentForce*/,
                                                  const GmVec3& linearSpeed, const GmVec3& angularSpeed,
                                                  float visualSteerYaw, bool hasGroundMaterial, int waterActive)
{
    namespace detail = scene_vehicle_car_circular_burnout_detail;
    SGearedDriveState& drive = gearedDrive_;
    if (drive.burnoutPhase != CSceneVehicleCarBurnoutPhase_CircularDrift) {
        return;
    }
    const CSceneVehicleCarBurnoutTuning& burnout = tuning.gearedDrive.burnout;
    // Both gates must be up, and the steering must still point the way the drift began: a
    // direction of 1 with a negative steer yaw ends it.
    const bool drifting = !(controls_.lowSpeedGateA < dynamics::LowSpeedGateThreshold)
                          && !(controls_.lowSpeedGateB < dynamics::LowSpeedGateThreshold)
                          && !(std::fabs(visualSteerYaw) < dynamics::ScalarEpsilon)
                          && drive.burnoutDirection == dynamics::SignNonNegative(visualSteerYaw)
                          && !contacts_.lateralSlowDownContactActive && !contacts_.bodyContactPresent
                          && hasGroundMaterial && waterActive == 0 && !controls_.forcedLowSpeedFriction;
    if (!drifting) {
        drive.burnoutPhase = CSceneVehicleCarBurnoutPhase_Inactive;
        return;
    }

    GmVec3 normalSum = SceneVehicleMath::Zero();
    for (const SSimulationWheel& wheel : wheels_) {
        normalSum = SceneVehicleMath::Add(normalSum, wheel.realTimeState.accumulatedContactNormal);
    }
    // The up axis stands in when the wheel normals add up to almost nothing.
    const GmVec3 averageNormal =
        SceneVehicleMath::NormalizeOr(normalSum, {0.0f, 1.0f, 0.0f}, dynamics::VectorEpsilonSquared);
    // The stored contact normal is compared in world space, so the car's own yaw does not count
    // towards the angle limit.
    const GmVec3 worldNormal = dynamics::TransformDirection(drive.frameIso, averageNormal);
    if (std::fabs(SceneVehicleMath::Angle(worldNormal, drive.burnoutContactNormal)) > burnout.angleLimit) {
        drive.burnoutPhase = CSceneVehicleCarBurnoutPhase_Inactive;
        return;
    }

    const GmVec3 bodyCenter = BodyCenterOfMass();
    // Points from the centre of mass to the burnout centre, in car axes, so that it can be
    // combined with the local speeds and forces.
    const GmVec3 radial = SceneVehicleMath::Subtract(
        dynamics::InverseTransformPoint(drive.frameIso, drive.burnoutCenter), bodyCenter);
    const float radiusSquared = SceneVehicleMath::LengthSquaredYXZ(radial);
    const float radius = CIsqrt(radiusSquared);
    const GmVec3 radialDir = radiusSquared > dynamics::VectorEpsilonSquared
                                 ? SceneVehicleMath::Scale(radial, 1.0f / radius)
                                 : radial;
    // Perpendicular to both the ground normal and the radial: with normal (0, 1, 0) and radial (1,
    // 0, 0) it is (0, 0, -1). The signs of the tangent speed and the correction below depend on
    // this operand order.
    const GmVec3 tangent = SceneVehicleMath::Cross(averageNormal, radialDir);
    const float tangentSpeed = SceneVehicleMath::Dot(linearSpeed, tangent);
    const float radialSpeed = SceneVehicleMath::Dot(linearSpeed, radialDir);
    if (std::fabs(tangentSpeed) > burnout.tangentSpeedMax) {
        drive.burnoutPhase = CSceneVehicleCarBurnoutPhase_Inactive;
    }

    if (radius > drive.burnoutBaseRadius || radius < burnout.radiusMin) {
        // At the target radius with no radial speed the exponent is 0 and the force is plain speed
        // squared over radius, so 10 at radius 5 gives 20. With positive scales, being too far out
        // raises the pull exponentially, and already moving inwards lowers it.
        const float exponent = (radius - drive.burnoutTargetRadius) * burnout.radiusCorrectionScale
                               - radialSpeed * burnout.radiusCorrectionSpeedScale;
        const float tangentSpeedSquared =
            Binary32::FromDouble(static_cast<double>(tangentSpeed) * static_cast<double>(tangentSpeed));
        AddVehicleCentralForce(SceneVehicleMath::Scale(radialDir, (tangentSpeedSquared / radius) * CIexp(exponent)));
    } else {
        drive.burnoutPhase = CSceneVehicleCarBurnoutPhase_Inactive;
    }

    for (SSimulationWheel& wheel : wheels_) {
        WheelAddForceToVehicle(wheel);
        // Cleared after the wheel's force call, which still sees the old flag.
        wheel.realTimeState.slipping = false;
    }

    // Proportional correction towards a signed target speed. With a positive steer yaw, a curve
    // value of 8 and a tangent speed of -6, the bracket is -8 + 6 = -2, which pushes further along
    // the negative tangent.
    const float lateral = burnout.lateralCorrectionScale
                          * ((-dynamics::SignNonNegative(visualSteerYaw) * tuning.M6GetLateralSpeedFromBurnoutRadius(radius))
                             - tangentSpeed);
    AddVehicleCentralForce(SceneVehicleMath::Scale(tangent, lateral));

    const float angle = SceneVehicleMath::Angle({0.0f, 0.0f, 1.0f}, radialDir);
    const double pi = static_cast<double>(SceneVehicleMath::Pi);
    // Scaled by pi so that a quarter turn becomes 0.5, the unit both torque helpers expect.
    const float angleNorm = Binary32::FromDouble(static_cast<double>(angle) / pi);
    // Back in radians and mirrored by the drift direction, so one pair of limits serves both ways
    // round: direction -1 with 0.5 gives about -1.57, tested against the negative limit.
    const double signedAngle = static_cast<double>(drive.burnoutDirection) * static_cast<double>(angleNorm) * pi;
    if (!std::isfinite(angleNorm) || signedAngle < -static_cast<double>(burnout.angleLimitNegative)
        || signedAngle > static_cast<double>(burnout.angleLimitPositive)) {
        drive.burnoutPhase = CSceneVehicleCarBurnoutPhase_Inactive;
    } else {
        const float returnTorque = detail::ReturnTorque(burnout, angleNorm, angularSpeed.y);
        // Tangent speed over radius is the angular rate around the burnout centre.
        const float tangentDamping = detail::TangentDamping(burnout, angleNorm, tangentSpeed / radius);
        AddVehicleTorque({0.0f, (burnout.angleTorqueScale * angleNorm + returnTorque) + tangentDamping, 0.0f});
    }

    // The sign opposes the side speed, so the roll torque swaps sides with the slide.
    AddVehicleTorque({0.0f, 0.0f,
                      tuning.M6GetDonutRolloverFromSpeed(std::fabs(linearSpeed.x))
                          * -dynamics::SignNonNegative(linearSpeed.x)});
    AddVehicleTorque({tuning.M6GetBurnoutRolloverFromSpeed(linearSpeed.z), 0.0f, 0.0f});
}
