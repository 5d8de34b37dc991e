#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmScalar.h"
#include "engine/core/math/GmVec3.h"

// The contact impulse of a rigid body, in its local frame. Inline for the GPU
// kernels' contact response too.
struct SDynaMath {
    // Below this effective-mass denominator in magnitude there is no impulse.
    static constexpr float DenominatorEpsilon = 1.0e-5f;

    // The impulse along normal that gives the body's speed at the lever's
    // point the restitution along it. Zero when the effective-mass
    // denominator is below DenominatorEpsilon in magnitude.
    VANTOREL_HOST_DEVICE static void ComputeImpulse(float mass, const GmMat3& inertia, float restitution,
                                                    const GmVec3& speed, const GmVec3& normal, const GmVec3& lever,
                                                    GmVec3& out)
    {
        ComputeImpulseWith(mass, MatrixInertia{inertia}, restitution, speed, normal, lever, out);
    }

    // The inertia as ComputeImpulseWith applies it: Applied(v) gives
    // GmMath::TransformDirection(inertia, v).
    struct MatrixInertia {
        const GmMat3& inertia;
        VANTOREL_HOST_DEVICE GmVec3 Applied(const GmVec3& v) const { return GmMath::TransformDirection(inertia, v); }
    };

    // The same with the inertia in whatever form the caller holds it.
    template <typename Inertia>
    VANTOREL_HOST_DEVICE static void ComputeImpulseWith(float mass, const Inertia& inertia, float restitution,
                                                        const GmVec3& speed, const GmVec3& normal,
                                                        const GmVec3& lever, GmVec3& out)
    {
        const GmVec3& n = normal;
        const GmVec3& l = lever;
        const GmVec3 u = inertia.Applied({n.z * l.y - n.y * l.z, n.x * l.z - l.x * n.z, n.y * l.x - n.x * l.y});
        const GmVec3 w{l.z * u.y - u.z * l.y, l.x * u.z - l.z * u.x, u.x * l.y - l.x * u.y};
        const float speedAlongNormal = (speed.y * n.y + speed.x * n.x) + speed.z * n.z;
        const float numerator = (restitution - 1.0f) * speedAlongNormal;
        const float denominator = 1.0f / mass + ((n.x * w.x + n.y * w.y) + n.z * w.z);
        if (GmMath::Abs(denominator) < DenominatorEpsilon) {
            out = {};
            return;
        }
        const float s = numerator / denominator;
        out = {n.x * s, n.y * s, s * n.z};
    }
};
