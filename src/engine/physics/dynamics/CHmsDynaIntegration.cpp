#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/core/math/GmMath.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/dynamics/DynamicsConstants.h"

namespace hms_dyna_integration_detail {

// source + rate * dt per component: the product, then the sum.
GmVec3 Advanced(const GmVec3& source, const GmVec3& rate, float dt)
{
    return GmMath::Add(source, GmMath::Scale(rate, dt));
}

// The derivative of q under the angular speed w, with the game's groupings.
GmQuat QuaternionDerivative(const GmQuat& q, const GmVec3& w)
{
    GmQuat d;
    d.w = ((-w.x * q.x - w.y * q.y) - q.z * w.z) * 0.5f;
    d.x = ((q.w * w.x + w.y * q.z) - q.y * w.z) * 0.5f;
    d.y = ((w.y * q.w - q.z * w.x) + w.z * q.x) * 0.5f;
    d.z = ((q.y * w.x - w.y * q.x) + q.w * w.z) * 0.5f;
    return d;
}

GmQuat AdvancedQuaternion(const GmQuat& q, const GmQuat& d, float dt)
{
    GmQuat result;
    result.w = q.w + d.w * dt;
    result.x = q.x + d.x * dt;
    result.y = q.y + d.y * dt;
    result.z = q.z + d.z * dt;
    return result;
}

}  // namespace hms_dyna_integration_detail

void CHmsDyna::IntegrateStep(const CHmsStateDyna& source, CHmsStateDyna& destination, float dt) const
{
    namespace d = hms_dyna_integration_detail;
    const CHmsStateDyna& src = source;
    CHmsStateDyna& dst = destination;

    if (dynamicType_ == EDynamicType_Frozen) {
        dst = src;
        return;
    }

    const GmVec3 acceleration = GmMath::Scale(src.force, InverseMass());
    dst.position = d::Advanced(src.position, src.linearSpeed, dt);
    dst.position = d::Advanced(dst.position, src.linearCorrectionSpeed, dt);
    dst.linearCorrectionSpeed = {};
    dst.linearSpeed = d::Advanced(src.linearSpeed, acceleration, dt);

    if (dynamicType_ == EDynamicType_LinearOnly) {
        dst.rotation = src.rotation;
        return;
    }

    const GmVec3 angularAcceleration = GmMath::TransformDirection(src.inverseInertiaWorld, src.torque);
    const float spinSquared = src.angularSpeed.LengthSquaredYXZ();
    if (dynamics_constants::SquaredLengthEpsilon < spinSquared) {
        GmQuat quat = d::AdvancedQuaternion(src.rotationQuat, d::QuaternionDerivative(src.rotationQuat, src.angularSpeed), dt);
        quat.Normalize();
        dst.rotationQuat = quat;
        dst.rotation.Set(quat);
        // The body turns about its centre of mass, not its origin.
        const GmVec3& com = dynaParams_.localCenterOfMass;
        const GmVec3 before = GmMath::TransformDirection(src.rotation, com);
        const GmVec3 after = GmMath::TransformDirection(dst.rotation, com);
        dst.position = GmMath::Subtract(dst.position, GmMath::Subtract(after, before));
    } else {
        dst.rotation = src.rotation;
        dst.rotationQuat = src.rotationQuat;
    }

    dst.angularSpeed = d::Advanced(src.angularSpeed, angularAcceleration, dt);

    if (maxAngularSpeed_.has_value()) {
        const float limit = *maxAngularSpeed_;
        const float lengthSquared = dst.angularSpeed.LengthSquaredYXZ();
        if (limit * limit < lengthSquared) {
            dst.angularSpeed = GmMath::Scale(dst.angularSpeed, limit / CIsqrt(lengthSquared));
        }
    }

    GmMat3 inertia;
    inertia.SetTranspose(dst.rotation);
    inertia.Mult(dynaParams_.bodyInertiaLike);
    inertia.Mult(dst.rotation);
    dst.inverseInertiaWorld = inertia;
}
