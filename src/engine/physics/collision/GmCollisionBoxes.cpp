#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/core/math/GmMath.h"
#include "engine/physics/collision/GmCollisionRoutines.h"

namespace gm_collision_boxes_detail {

struct BoxFace {
    GmAxis axis;
    float value;
};

// The first face whose outside holds p, in the order -x, +x, -y, +y, -z, +z;
// none for a centre inside or on the box, or a NaN.
bool OutsideFace(const GmVec3& p, const GmVec3& lo, const GmVec3& hi, BoxFace& face)
{
    if (lo.x <= p.x && p.x <= hi.x && lo.y <= p.y && p.y <= hi.y && lo.z <= p.z && p.z <= hi.z) {
        return false;
    }
    const BoxFace faces[] = {{GmAxis::X, lo.x}, {GmAxis::X, hi.x}, {GmAxis::Y, lo.y},
                             {GmAxis::Y, hi.y}, {GmAxis::Z, lo.z}, {GmAxis::Z, hi.z}};
    const bool outside[] = {p.x < lo.x, p.x > hi.x, p.y < lo.y, p.y > hi.y, p.z < lo.z, p.z > hi.z};
    for (u32 i = 0; i < 6; ++i) {
        if (outside[i]) {
            face = faces[i];
            return true;
        }
    }
    return false;
}

float ClampedOrFace(GmAxis axis, const BoxFace& face, const GmVec3& p, const GmVec3& lo, const GmVec3& hi)
{
    if (axis == face.axis) {
        return face.value;
    }
    return GmBoxAligned::ClampScalarForGmSurf(p.Component(axis), lo.Component(axis), hi.Component(axis));
}

}  // namespace gm_collision_boxes_detail

int GmCollision_Sphere_Box(const LocatedGmSurf& sphere, const LocatedGmSurf& box, CGmCollisionBuffer& buffer)
{
    using namespace gm_collision_boxes_detail;
    const GmVec3& c = sphere.Iso().translation;
    const GmIso4& boxIso = box.Iso();
    const GmVec3 p = GmMath::TransformDirectionTranspose(boxIso.rotation, c.SubtractForCollision(boxIso.translation));
    const GmVec3& center = box.BoxCenter();
    const GmVec3& halfExtents = box.BoxHalfExtents();
    const GmVec3 lo = center.SubtractForCollision(halfExtents);
    const GmVec3 hi = center.AddForCollision(halfExtents);

    BoxFace face{};
    if (!OutsideFace(p, lo, hi, face)) {
        return 0;
    }
    const float r = sphere.SphereRadius();
    const float r2 = r * r;
    const float a = p.Component(face.axis) - face.value;
    if (r2 < a * a) {
        return 0;
    }
    const GmVec3 k{ClampedOrFace(GmAxis::X, face, p, lo, hi), ClampedOrFace(GmAxis::Y, face, p, lo, hi),
                   ClampedOrFace(GmAxis::Z, face, p, lo, hi)};
    const GmVec3 pk = p.SubtractForCollision(k);
    if (pk.Dot(pk) > r2) {
        return 0;
    }
    const GmVec3 w = GmMath::TransformPoint(boxIso, k);
    const GmVec3 e = c.SubtractForCollision(w);
    const float distance = CIsqrt(e.Dot(e));
    const GmVec3 n = e.ScaleForCollision(1.0f / distance);

    GmCollision& contact = buffer.AddCollision();
    contact.contactPoint = w;
    contact.impulseNormal = n;
    // The root of the squared radius, not the radius itself.
    contact.separation = n.ScaleForCollision(distance - CIsqrt(r2));
    contact.localMaterialA = sphere.LocalMaterial();
    contact.localMaterialB = box.LocalMaterial();
    return 1;
}

int GmCollision_Box_Box(const LocatedGmSurf& boxA, const LocatedGmSurf& boxB, CGmCollisionBuffer& buffer)
{
    GmIso4 bToA = boxB.Iso();
    bToA.MultInverse(boxA.Iso());
    const GmBoxAligned a = GmBoxAligned::FromCenterHalfExtents(boxA.BoxCenter(), boxA.BoxHalfExtents());
    const GmBoxAligned b = GmBoxAligned::FromCenterHalfExtents(boxB.BoxCenter(), boxB.BoxHalfExtents());
    if (a.OverlapsOrientedRelativeTo(b, bToA, bToA.rotation.Absolute()) == 0) {
        return 0;
    }
    GmCollision& contact = buffer.AddCollision();
    contact.contactPoint = boxA.Iso().translation;
    contact.impulseNormal = {1.0f, 0.0f, 0.0f};
    contact.localMaterialA = boxA.LocalMaterial();
    contact.localMaterialB = boxB.LocalMaterial();
    return 1;
}
