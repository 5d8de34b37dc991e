#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/binary32/Binary32Narrowing.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/GmScalar.h"
#include "engine/core/math/GmVec3.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/dynamics/CHmsDynaParams.h"
#include "engine/solid/CPlugPhysicalParameters.h"
#include "engine/vehicle/car/SDynaMath.h"

// The impulses the car gives itself at a point of its own frame. The body's
// speeds are written directly rather than through the dynamics' own
// impulse, so that a push that would make the body too fast stops it.
namespace scene_vehicle_car {

// The state's pose and world inertia as the point impulse applies them; a
// caller that holds them in another form gives the same three steps.
struct StateImpulsePose {
    const CHmsDyna::CHmsStateDyna& state;

    VANTOREL_HOST_DEVICE GmVec3 Rotated(const GmVec3& v) const { return GmMath::TransformDirection(state.rotation, v); }
    VANTOREL_HOST_DEVICE GmVec3 Placed(const GmVec3& p) const
    {
        return GmMath::Add(GmMath::TransformDirection(state.rotation, p), state.position);
    }
    VANTOREL_HOST_DEVICE GmVec3 InverseInertiaApplied(const GmVec3& v) const
    {
        return GmMath::TransformDirection(state.inverseInertiaWorld, v);
    }
};

// The linear and angular speeds after the impulse at the point, both in the
// car's frame, from the state's pose, inertia and speeds. The state is only
// read, and the speeds written last (they may be the state's own), so that a
// caller need not copy the whole record. response is the tuning's contact
// response, in whichever of its records the caller holds. worldCom is the
// state's pose applied to the centre of mass, from a caller that already has
// it; pose gives the state's pose and world inertia (StateImpulsePose).
template <typename ContactResponse, typename Pose>
VANTOREL_HOST_DEVICE void PointImpulseSpeedsIn(const Pose& pose, const CHmsDyna::CHmsStateDyna& state,
                                               const CHmsDynaParams& params, const GmVec3& worldCom,
                                               const ContactResponse& response, const GmVec3& impulseLocal,
                                               const GmVec3& pointLocal, GmVec3& linearSpeed, GmVec3& angularSpeed)
{
    const GmVec3 j = pose.Rotated(impulseLocal);
    // The state's pose applied in place, as GmIso4 would apply it.
    const GmVec3 worldPoint = pose.Placed(pointLocal);

    const float inverseMass = 1.0f / params.mass;
    GmVec3 candidate{state.linearSpeed.x + j.x * inverseMass, state.linearSpeed.y + j.y * inverseMass,
                     state.linearSpeed.z + j.z * inverseMass};
    const float speedSq = state.linearSpeed.LengthSquaredYXZ();
    const float candidateSq = candidate.LengthSquaredYXZ();
    if (speedSq < candidateSq && response.pointImpulseLinearSpeedGrowthLimitSq < candidateSq - speedSq) {
        candidate = GmVec3{};
    }

    const GmVec3 r{worldPoint.x - worldCom.x, worldPoint.y - worldCom.y, worldPoint.z - worldCom.z};
    GmVec3 delta = pose.InverseInertiaApplied({r.y * j.z - r.z * j.y, r.z * j.x - j.z * r.x, j.y * r.x - r.y * j.x});
    const float scale = response.pointImpulseAngularScale;
    delta = {scale * delta.x, scale * delta.y, scale * delta.z};
    delta.y = response.pointImpulseAngularYScale * delta.y;
    GmVec3 angular{state.angularSpeed.x + delta.x, state.angularSpeed.y + delta.y, state.angularSpeed.z + delta.z};

    const float maximum = response.pointImpulseAngularSpeedMax;
    const float angularSq = angular.LengthSquaredYXZ();
    if (angularSq > maximum * maximum) {
        const float limit =
            Binary32::NarrowDouble(static_cast<double>(maximum) / static_cast<double>(GmMath::Sqrt(angularSq)));
        angular = {angular.x * limit, angular.y * limit, angular.z * limit};
    }
    linearSpeed = candidate;
    angularSpeed = angular;
}

template <typename ContactResponse>
VANTOREL_HOST_DEVICE void PointImpulseSpeedsAbout(const CHmsDyna::CHmsStateDyna& state, const CHmsDynaParams& params,
                                                  const GmVec3& worldCom, const ContactResponse& response,
                                                  const GmVec3& impulseLocal, const GmVec3& pointLocal,
                                                  GmVec3& linearSpeed, GmVec3& angularSpeed)
{
    PointImpulseSpeedsIn(StateImpulsePose{state}, state, params, worldCom, response, impulseLocal, pointLocal,
                         linearSpeed, angularSpeed);
}

template <typename ContactResponse>
VANTOREL_HOST_DEVICE void PointImpulseSpeeds(const CHmsDyna::CHmsStateDyna& state, const CHmsDynaParams& params,
                                             const ContactResponse& response, const GmVec3& impulseLocal,
                                             const GmVec3& pointLocal, GmVec3& linearSpeed, GmVec3& angularSpeed)
{
    const GmVec3 worldCom =
        GmMath::Add(GmMath::TransformDirection(state.rotation, params.localCenterOfMass), state.position);
    PointImpulseSpeedsAbout(state, params, worldCom, response, impulseLocal, pointLocal, linearSpeed, angularSpeed);
}

// The contact impulse along normal that gives speed the restitution, at a
// point of the car's frame, against the solid's mass and inertia.
// The same with the solid's inertia in whatever form the caller holds it
// (SDynaMath::ComputeImpulseWith).
template <typename Inertia>
VANTOREL_HOST_DEVICE GmVec3 ContactImpulseWith(const CPlugPhysicalParameters& solid, const Inertia& inertia,
                                               float restitution, const GmVec3& speed, const GmVec3& normal,
                                               const GmVec3& point)
{
    GmVec3 impulse;
    SDynaMath::ComputeImpulseWith(solid.mass, inertia, restitution, speed, normal,
                                  GmMath::Subtract(point, solid.localCenterOfMass), impulse);
    return impulse;
}

VANTOREL_HOST_DEVICE inline GmVec3 ContactImpulse(const CPlugPhysicalParameters& solid, float restitution,
                                                  const GmVec3& speed, const GmVec3& normal, const GmVec3& point)
{
    return ContactImpulseWith(solid, SDynaMath::MatrixInertia{solid.impulseInertia}, restitution, speed, normal, point);
}

}  // namespace scene_vehicle_car
