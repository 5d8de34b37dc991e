#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/binary32/PortableElementaryFunctions.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/GmQuat.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"

// The car body's explicit integration before collision, over the body as a
// candidate state carries it: the reference dynamics' step in its order.
namespace vantorel::simulation::gpu_kernels {

// At or below this squared length an angular speed does not turn the body.
inline constexpr float BodySpinSquaredEpsilon = 1.0e-10f;

namespace body_integration_detail {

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

// source + rate * dt per component: the product, then the sum.
VANTOREL_HOST_DEVICE inline GmVec3 Advanced(const GmVec3& source, const GmVec3& rate, float dt)
{
    return GmMath::Add(source, GmMath::Scale(rate, dt));
}

VANTOREL_HOST_DEVICE inline GmQuat AdvancedQuaternion(const GmQuat& q, const GmQuat& d, float dt)
{
    return {q.w + d.w * dt, q.x + d.x * dt, q.y + d.y * dt, q.z + d.z * dt};
}

}  // namespace body_integration_detail

// Integrates src over dt into dst, which keeps every field the step does not
// write. src and dst must not be the same record.
VANTOREL_HOST_DEVICE inline void IntegrateBodyState(const CudaDynamicBodyState& body,
                                                    const CHmsDyna::CHmsStateDyna& src, CHmsDyna::CHmsStateDyna& dst,
                                                    float dt)
{
    namespace d = body_integration_detail;
    if (body.dynamicType == CHmsDyna::EDynamicType_Frozen) {
        dst = src;
        return;
    }

    const float inverseMass = 1.0f / body.parameters.mass;
    const GmVec3 acceleration = GmMath::Scale(src.force, inverseMass);
    dst.position = d::Advanced(src.position, src.linearSpeed, dt);
    dst.position = d::Advanced(dst.position, src.linearCorrectionSpeed, dt);
    dst.linearCorrectionSpeed = {};
    dst.linearSpeed = d::Advanced(src.linearSpeed, acceleration, dt);

    if (body.dynamicType == CHmsDyna::EDynamicType_LinearOnly) {
        dst.rotation = src.rotation;
        return;
    }

    const GmVec3 angularAcceleration = GmMath::TransformDirection(src.inverseInertiaWorld, src.torque);
    const float spinSquared = src.angularSpeed.LengthSquaredYXZ();
    if (BodySpinSquaredEpsilon < spinSquared) {
        GmQuat quat =
            d::AdvancedQuaternion(src.rotationQuat, d::QuaternionDerivative(src.rotationQuat, src.angularSpeed), dt);
        quat.Normalize();
        dst.rotationQuat = quat;
        dst.rotation.Set(quat);
        // The body turns about its centre of mass, not its origin.
        const GmVec3& com = body.parameters.localCenterOfMass;
        const GmVec3 before = GmMath::TransformDirection(src.rotation, com);
        const GmVec3 after = GmMath::TransformDirection(dst.rotation, com);
        dst.position = GmMath::Subtract(dst.position, GmMath::Subtract(after, before));
    } else {
        dst.rotation = src.rotation;
        dst.rotationQuat = src.rotationQuat;
    }

    dst.angularSpeed = d::Advanced(src.angularSpeed, angularAcceleration, dt);

    if (body.maxAngularSpeed.present != 0) {
        const float limit = body.maxAngularSpeed.value;
        const float lengthSquared = dst.angularSpeed.LengthSquaredYXZ();
        if (limit * limit < lengthSquared) {
            dst.angularSpeed = GmMath::Scale(dst.angularSpeed, limit / GmMath::Sqrt(lengthSquared));
        }
    }

    GmMat3 inertia;
    inertia.SetTranspose(dst.rotation);
    inertia = GmMath::Compose(inertia, body.parameters.bodyInertiaLike);
    inertia = GmMath::Compose(inertia, dst.rotation);
    dst.inverseInertiaWorld = inertia;
}

// The body's step before collision detection: the current state integrated
// over dt, the pending collision replacements dropped (those past the inline
// ones live in the state's overflow, cleared by the caller that has it).
VANTOREL_HOST_DEVICE inline void BodyPreCollisionStep(CudaDynamicBodyState& body, float dt)
{
    const CHmsDyna::CHmsStateDyna source = body.current;
    IntegrateBodyState(body, source, body.current, dt);
    body.collisionReplacements.count = 0;
}

template <typename State>
VANTOREL_HOST_DEVICE void BodyPreCollisionStep(State& state, float dt)
{
    BodyPreCollisionStep(state.body, dt);
    state.collisionReplacementOverflow.count = 0;
}

}  // namespace vantorel::simulation::gpu_kernels
