#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/GmQuat.h"
#include "engine/core/math/GmScalar.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/dynamics/DynamicsConstants.h"

// One explicit integration step of a body state. The physics and the GPU
// kernels both step their bodies through it, so the order of every rounding
// is the same wherever a body moves.
namespace hms_dyna_integration {

// source + rate * dt per component: the product, then the sum.
VANTOREL_HOST_DEVICE inline GmVec3 Advanced(const GmVec3& source, const GmVec3& rate, float dt)
{
    return GmMath::Add(source, GmMath::Scale(rate, dt));
}

// The derivative of q under the angular speed w, with the game's groupings.
VANTOREL_HOST_DEVICE inline GmQuat QuaternionDerivative(const GmQuat& q, const GmVec3& w)
{
    GmQuat d;
    d.w = ((-w.x * q.x - w.y * q.y) - q.z * w.z) * 0.5f;
    d.x = ((q.w * w.x + w.y * q.z) - q.y * w.z) * 0.5f;
    d.y = ((w.y * q.w - q.z * w.x) + w.z * q.x) * 0.5f;
    d.z = ((q.y * w.x - w.y * q.x) + q.w * w.z) * 0.5f;
    return d;
}

VANTOREL_HOST_DEVICE inline GmQuat AdvancedQuaternion(const GmQuat& q, const GmQuat& d, float dt)
{
    GmQuat result;
    result.w = q.w + d.w * dt;
    result.x = q.x + d.x * dt;
    result.y = q.y + d.y * dt;
    result.z = q.z + d.z * dt;
    return result;
}

// The engine's square root, which every other root given to the step must
// match bit for bit.
struct EngineSquareRoot {
    VANTOREL_HOST_DEVICE float operator()(float value) const { return GmMath::Sqrt(value); }
};

// Integrates src over dt into dst, which keeps every field the step does not
// write. src and dst must not be the same record. The angular speed is
// clamped to angularSpeedLimit only where angularSpeedLimited.
template <typename SquareRoot = EngineSquareRoot>
VANTOREL_HOST_DEVICE inline void IntegrateDynaState(u32 dynamicType, const CHmsDynaParams& params,
                                                    bool angularSpeedLimited, float angularSpeedLimit,
                                                    const CHmsDyna::CHmsStateDyna& src, CHmsDyna::CHmsStateDyna& dst,
                                                    float dt, const SquareRoot& squareRoot = {})
{
    if (dynamicType == CHmsDyna::EDynamicType_Frozen) {
        dst = src;
        return;
    }

    const float inverseMass = 1.0f / params.mass;
    const GmVec3 acceleration = GmMath::Scale(src.force, inverseMass);
    dst.position = Advanced(src.position, src.linearSpeed, dt);
    dst.position = Advanced(dst.position, src.linearCorrectionSpeed, dt);
    dst.linearCorrectionSpeed = {};
    dst.linearSpeed = Advanced(src.linearSpeed, acceleration, dt);

    if (dynamicType == CHmsDyna::EDynamicType_LinearOnly) {
        dst.rotation = src.rotation;
        return;
    }

    const GmVec3 angularAcceleration = GmMath::TransformDirection(src.inverseInertiaWorld, src.torque);
    const float spinSquared = src.angularSpeed.LengthSquaredYXZ();
    if (dynamics_constants::SquaredLengthEpsilon < spinSquared) {
        GmQuat quat = AdvancedQuaternion(src.rotationQuat, QuaternionDerivative(src.rotationQuat, src.angularSpeed), dt);
        quat.Normalize(squareRoot);
        dst.rotationQuat = quat;
        dst.rotation.Set(quat);
        // The body turns about its centre of mass, not its origin.
        const GmVec3& com = params.localCenterOfMass;
        const GmVec3 before = GmMath::TransformDirection(src.rotation, com);
        const GmVec3 after = GmMath::TransformDirection(dst.rotation, com);
        dst.position = GmMath::Subtract(dst.position, GmMath::Subtract(after, before));
    } else {
        dst.rotation = src.rotation;
        dst.rotationQuat = src.rotationQuat;
    }

    dst.angularSpeed = Advanced(src.angularSpeed, angularAcceleration, dt);

    if (angularSpeedLimited) {
        const float lengthSquared = dst.angularSpeed.LengthSquaredYXZ();
        if (angularSpeedLimit * angularSpeedLimit < lengthSquared) {
            dst.angularSpeed = GmMath::Scale(dst.angularSpeed, angularSpeedLimit / squareRoot(lengthSquared));
        }
    }

    GmMat3 inertia;
    inertia.SetTranspose(dst.rotation);
    inertia.Mult(params.bodyInertiaLike);
    inertia.Mult(dst.rotation);
    dst.inverseInertiaWorld = inertia;
}

}  // namespace hms_dyna_integration
