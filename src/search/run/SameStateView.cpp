/*
 * Decides whether two state snapshots are equal by one long chain of member comparisons.
 * SameStateView compares the run's own members and hands the car to SameCar and the finish time to
 * the Same overloads, which take vectors and estimates apart. Nothing is modified, and the first
 * difference ends the chain. A member left out of these chains can differ unnoticed, so they have
 * to grow together with the compared structures.
 */
#include "search/run/SameStateView.h"

#include <optional>

namespace quenwick {

namespace same_state_view_detail {

bool Same(const vantorel::Vector3& a, const vantorel::Vector3& b)
{
    // Exact equality without a tolerance: 0.0 matches -0.0, but two values that differ in the last
    // bit do not match.
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool Same(const vantorel::FinishTimeEstimate& a, const vantorel::FinishTimeEstimate& b)
{
    return a.lowerBoundNs == b.lowerBoundNs && a.upperBoundNs == b.upperBoundNs && a.estimatedNs == b.estimatedNs;
}

bool Same(const std::optional<vantorel::FinishTimeEstimate>& a, const std::optional<vantorel::FinishTimeEstimate>& b)
{
    // The presence test comes first because it makes reading *b legal: once both sides agree and a
    // holds a value, b holds one too. Two empty values match. The inner call picks the overload
    // for plain estimates, as an exact match beats a conversion to optional, so this does not
    // recurse.
    return a.has_value() == b.has_value() && (!a || Same(*a, *b));
}

bool SameCar(const vantorel::experimental::PhysicsSandboxCarState& a,
             const vantorel::experimental::PhysicsSandboxCarState& b)
{
    // Vectors go through Same, the other members through their own ==. Rotations are compared
    // component by component, so a quaternion and its negation count as different although they
    // describe the same rotation.
    return a.rotationX == b.rotationX && a.rotationY == b.rotationY && a.rotationZ == b.rotationZ &&
           a.rotationW == b.rotationW && Same(a.position, b.position) && Same(a.linearSpeed, b.linearSpeed) &&
           Same(a.angularSpeed, b.angularSpeed) && Same(a.force, b.force) && Same(a.torque, b.torque) &&
           a.signedSpeed == b.signedSpeed && a.turbo == b.turbo &&
           a.cameraFlightTransition == b.cameraFlightTransition && a.burning == b.burning &&
           a.gearChanged == b.gearChanged && a.wheelContact == b.wheelContact &&
           a.wheelHasSurface == b.wheelHasSurface && Same(a.cameraSupportUp, b.cameraSupportUp) &&
           Same(a.localSpeed, b.localSpeed) && a.freeWheeling == b.freeWheeling &&
           a.lateralContact == b.lateralContact && a.sliding == b.sliding && a.gear == b.gear && a.rpm == b.rpm &&
           a.turningRate == b.turningRate && a.turboType == b.turboType &&
           a.turboBoostFactor == b.turboBoostFactor && a.wheelSliding == b.wheelSliding &&
           a.wheelSurface == b.wheelSurface;
}

}  // namespace same_state_view_detail

bool SameStateView(const StateView& a, const StateView& b)
{
    return a.tick == b.tick && a.timeMs == b.timeMs && a.durationMs == b.durationMs &&
           a.mapEnvironment == b.mapEnvironment && a.vehicleModel == b.vehicleModel && a.playMode == b.playMode &&
           same_state_view_detail::SameCar(a.car, b.car) && a.accelerate == b.accelerate && a.brake == b.brake &&
           a.steering == b.steering && a.checkpointsCollected == b.checkpointsCollected &&
           a.checkpointsTotal == b.checkpointsTotal && a.completedLaps == b.completedLaps &&
           a.totalLaps == b.totalLaps && a.raceCompleted == b.raceCompleted && a.finishTimeMs == b.finishTimeMs &&
           same_state_view_detail::Same(a.finishTime, b.finishTime) && a.respawnCount == b.respawnCount &&
           a.stuntsScore == b.stuntsScore;
}

}  // namespace quenwick
