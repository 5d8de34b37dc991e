#include "engine/core/math/GmVec3.h"

#include "engine/core/binary32/Binary32.h"
#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmMath.h"

float GmVec3::Component(GmAxis axis) const
{
    switch (axis) {
    case GmAxis::X:
        return x;
    case GmAxis::Y:
        return y;
    default:
        return z;
    }
}

float GmVec3::PhysicsStep2LinearSpeedLength() const
{
    return CIsqrt((y * y + x * x) + z * z);
}

float GmVec3::PhysicsStep2AngularSpeedLength() const
{
    return CIsqrt((x * x + y * y) + z * z);
}

GmVec3 GmVec3::NormalizeForCollision(float epsilonSq) const
{
    const float lengthSquared = Dot(*this);
    if (epsilonSq < lengthSquared) {
        return ScaleForCollision(1.0f / CIsqrt(lengthSquared));
    }
    return *this;
}

int GmVec3::IsNearlyEqual(const GmVec3& rhs) const
{
    return GmMath::NearlyEqual(x, rhs.x) && GmMath::NearlyEqual(y, rhs.y) && GmMath::NearlyEqual(z, rhs.z) ? 1 : 0;
}

void GmVec3::Mult(const GmMat3& m)
{
    *this = GmMath::TransformDirection(m, *this);
}

void GmVec3::Mult(const GmIso4& t)
{
    *this = GmMath::TransformPoint(t, *this);
}

void GmVec3::MultTranspose(const GmMat3& m)
{
    *this = GmMath::TransformDirectionTranspose(m, *this);
}

void GmVec3::SetMult(const GmVec3& source, const GmMat3& m)
{
    *this = GmMath::TransformDirection(m, source);
}

void GmVec3::SetMult(const GmVec3& source, const GmIso4& t)
{
    *this = GmMath::TransformPoint(t, source);
}

void GmVec3::LocalToWorldMat3SideAForSolveImpulse(const GmMat3& r)
{
    const GmVec3 v = *this;
    x = (r.basisY.x * v.y + r.basisX.x * v.x) + r.basisZ.x * v.z;
    y = (r.basisY.y * v.y + r.basisX.y * v.x) + r.basisZ.y * v.z;
    z = (r.basisY.z * v.y + r.basisX.z * v.x) + r.basisZ.z * v.z;
}

void GmVec3::LocalToWorldMat3ForSolveImpulse(const GmMat3& r)
{
    const GmVec3 v = *this;
    x = (r.basisY.x * v.y + r.basisX.x * v.x) + r.basisZ.x * v.z;
    y = (r.basisX.y * v.x + r.basisY.y * v.y) + r.basisZ.y * v.z;
    z = (r.basisX.z * v.x + r.basisY.z * v.y) + r.basisZ.z * v.z;
}

void GmVec3::MultEllipsoidMeshWorldNormalForGmSurf(const GmMat3& m)
{
    const GmVec3 v = *this;
    x = (m.basisX.x * v.x + m.basisY.x * v.y) + m.basisZ.x * v.z;
    y = (m.basisX.y * v.x + m.basisY.y * v.y) + m.basisZ.y * v.z;
    z = (m.basisX.z * v.x + m.basisY.z * v.y) + m.basisZ.z * v.z;
}

void GmVec3::MultInverseIso4LocalForGmSurf(const GmIso4& t)
{
    const GmIso4 copy = t;
    *this = *this - copy.translation;
    MultTranspose(copy.rotation);
}

void GmVec3::TransformAndNormalizeDirectionForGmSurf(const GmIso4& t, float epsilonSq)
{
    Mult(t.rotation);
    *this = NormalizeForCollision(epsilonSq);
}

float GmVec3::GetAngle(const GmVec3& a, const GmVec3& b)
{
    const float dot = a.Dot(b);
    return CIacos(Binary32::FromDouble(static_cast<double>(dot) * (1.0 - 1.0e-5)));
}
