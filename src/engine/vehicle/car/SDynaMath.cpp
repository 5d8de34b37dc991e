/*
 * Solves for the single impulse along the contact normal that changes the speed at the lever's
 * point, then returns it as a vector. Linear and angular compliance add up in the denominator.
 */
#include "engine/vehicle/car/SDynaMath.h"

#include "engine/vehicle/SceneVehicleMath.h"
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"

#include <cmath>

void SDynaMath::ComputeImpulse(float mass, const GmMat3& inertia, float restitution, const GmVec3& speed,
                               const GmVec3& normal, const GmVec3& lever, GmVec3& out)
{
    using SceneVehicleMath::SubtractProducts;
    const GmVec3& n = normal;
    const GmVec3& l = lever;
    // u is lever x normal; the matrix then multiplies it, in the place of an inverse inertia.
    GmVec3 u{SubtractProducts(n.z, l.y, n.y, l.z), SubtractProducts(n.x, l.z, l.x, n.z),
             SubtractProducts(n.y, l.x, n.x, l.y)};
    u.Mult(inertia);
    const GmVec3 w{SubtractProducts(l.z, u.y, u.z, l.y), SubtractProducts(l.x, u.z, l.z, u.x),
                   SubtractProducts(u.x, l.y, l.x, u.y)};
    // Restitution 0 with -4 along the normal gives 4; mass 2 and no lever then give an impulse of
    // 8.
    const float numerator = (restitution - 1.0f) * SceneVehicleMath::DotYXZ(speed, n);
    const float denominator = 1.0f / mass + SceneVehicleMath::DotXYZ(n, w);
    if (std::fabs(denominator) < SceneVehicleCarDynamics::ScalarEpsilon) {
        out = GmVec3::Zero();
        return;
    }
    const float s = numerator / denominator;
    out = {n.x * s, n.y * s, s * n.z};
}
