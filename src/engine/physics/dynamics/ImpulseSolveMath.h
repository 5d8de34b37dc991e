#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmScalar.h"
#include "engine/core/math/GmVec3.h"

// The arithmetic of one body's impulse in the impulse solver, written once
// for the engine's solver and the GPU kernels' contact response.
namespace impulse_solve_math {

// Below this separating speed a side gets no impulse.
inline constexpr float ImpulseSpeedEpsilon = 1.0e-5f;

// The speed with its tangential part limited to friction times its normal
// part.
VANTOREL_HOST_DEVICE inline GmVec3 ClampTangentSpeed(const GmVec3& v, const GmVec3& n, float friction)
{
    const float ns = (n.z * v.z + n.x * v.x) + n.y * v.y;
    const GmVec3 p{n.x * ns, n.y * ns, ns * n.z};
    GmVec3 t = v - p;
    const float pLength = GmMath::Sqrt(p.LengthSquaredForCollision());
    const float tLength = GmMath::Sqrt(t.LengthSquaredForCollision());
    const float limit = pLength * friction;
    if (tLength > limit) {
        const float k = limit / tLength;
        t = {k * t.x, t.y * k, k * t.z};
    }
    return {t.x + p.x, t.y + p.y, t.z + p.z};
}

// The unit direction that stops the body's speed at the contact, and that
// speed; false when the speed is too small for an impulse.
VANTOREL_HOST_DEVICE inline bool StoppingDirection(const GmVec3& speed, const GmVec3& normal, float friction,
                                                   GmVec3& direction, float& length)
{
    const GmVec3 reflected = ClampTangentSpeed(speed, normal, friction).Negated();
    length = GmMath::Sqrt(reflected.LengthSquaredForCollision());
    if (!(length > ImpulseSpeedEpsilon)) {
        return false;
    }
    const float inverse = 1.0f / length;
    direction = {inverse * reflected.x, reflected.y * inverse, inverse * reflected.z};
    return true;
}

// The impulse along direction that takes length away with the restitution
// on top, for a body of the given effective inverse mass.
VANTOREL_HOST_DEVICE inline GmVec3 ImpulseAlong(const GmVec3& direction, float length, float restitution,
                                                float denominator)
{
    const float magnitude = (length * (restitution + 1.0f)) / denominator;
    return {direction.x * magnitude, direction.y * magnitude, magnitude * direction.z};
}

// The inverse mass a spinning body shows along direction at the contact.
// Side B sums the dot product in the other order.
VANTOREL_HOST_DEVICE inline float AngularEffectiveMassTerm(const GmVec3& contactPoint, const GmVec3& worldCenterOfMass,
                                                           const GmMat3& inverseInertiaWorld, float inverseMass,
                                                           const GmVec3& direction, int sideB)
{
    const GmVec3& d = direction;
    const GmVec3 r = GmMath::Subtract(contactPoint, worldCenterOfMass);
    const GmVec3 w = GmMath::TransformDirection(inverseInertiaWorld, GmMath::Cross(r, d));
    const GmVec3 u = GmMath::Cross(w, r);
    const float dot = sideB != 0 ? (u.x * d.x + u.y * d.y) + u.z * d.z : (u.y * d.y + u.x * d.x) + u.z * d.z;
    return dot + inverseMass;
}

// Bodies of equal priority share the correction s (the separation) in
// inverse proportion to their masses.
VANTOREL_HOST_DEVICE inline void SplitEqualPriorityReplacement(const GmVec3& s, float massA, float massB,
                                                               GmVec3& replacementA, GmVec3& replacementB)
{
    const float inverse = 1.0f / (massB + massA);
    const float scaleA = (-massB) * inverse;
    const float scaleB = massA * inverse;
    replacementA = {s.x * scaleA, scaleA * s.y, scaleA * s.z};
    replacementB = {s.x * scaleB, scaleB * s.y, scaleB * s.z};
}

}  // namespace impulse_solve_math
