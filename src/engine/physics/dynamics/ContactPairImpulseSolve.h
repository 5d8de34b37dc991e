#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmVec3.h"
#include "engine/physics/dynamics/ImpulseSolveMath.h"
#include "engine/physics/surface/CPlugSurfaceMaterialData.h"

// The impulse solve of one contact between two bodies, written once for the
// engine's solver, the optimized backend and the GPU kernels. The bodies are
// adapters over whatever records the caller holds:
//   DynamicType()                the item's priority in the correction
//   SolidMass(mass)              false when the body has no solid to share by
//   SpeedAt(point)               the velocity at a world point
//   RunHandler(replacement, relativeSpeed, sideA)
//                                the body's handler, if it has one, on the
//                                world correction and relative speed
//   AddReplacement(replacement)  false when the correction cannot be kept
//   Vetoed()                     true when the handler refused the impulses
//   ApplyImpulse(point, normal, speed, restitution, friction, sideB)
//   Inform(relativeSpeed)        the handler, if any, of a contact without
//                                impulses, with the peer's speed relative to it
// The collision gives the materials, the separation, the contact point and
// the impulse normal; side B's impulse takes the normal negated.
namespace contact_pair_impulse {

// Shows a handler the correction and the relative speed (negated on side A)
// in its body's frame, then carries back whatever it left there; the speed
// only when speedRead says someone reads it afterwards.
template <typename Contact, typename Handler>
VANTOREL_HOST_DEVICE void RunSideHandler(Contact& contact, const GmMat3& rotation, GmVec3& worldReplacement,
                                         GmVec3& relativeSpeed, bool sideA, Handler&& handler, bool speedRead = true)
{
    contact.accepted = true;
    GmVec3 replacement = worldReplacement;
    replacement.MultTranspose(rotation);
    contact.replacement = replacement;
    GmVec3 speed = sideA ? relativeSpeed.Negated() : relativeSpeed;
    speed.MultTranspose(rotation);
    contact.localRelativeSpeed = speed;

    handler(contact);

    GmVec3 corrected = contact.replacement;
    if (sideA) {
        corrected.LocalToWorldMat3SideAForSolveImpulse(rotation);
    } else {
        corrected.LocalToWorldMat3ForSolveImpulse(rotation);
    }
    worldReplacement = corrected;
    if (!speedRead) {
        return;
    }
    GmVec3 worldSpeed = contact.localRelativeSpeed;
    worldSpeed.Mult(rotation);
    contact.localRelativeSpeed = worldSpeed;
    if (sideA) {
        relativeSpeed = worldSpeed.Negated();
    }
}

// The impulse that stops a body's speed at the contact along the normal,
// with restitution, its tangential part limited by the friction cone. The
// body gives InverseMass(), UsesFullAngularDynamics(), LinearImpulseOnly(),
// AngularEffectiveMassTerm(point, direction, sideB), AddImpulse(impulse) and
// AddImpulse(impulse, point).
template <typename Body>
VANTOREL_HOST_DEVICE void ApplyStoppingImpulse(Body& body, const GmVec3& point, const GmVec3& normal,
                                               const GmVec3& speed, float restitution, float friction, int sideB)
{
    GmVec3 direction;
    float length = 0.0f;
    if (!impulse_solve_math::StoppingDirection(speed, normal, friction, direction, length)) {
        return;
    }
    const bool linearOnly = body.LinearImpulseOnly();
    float denominator = body.InverseMass();
    if (body.UsesFullAngularDynamics() && !linearOnly) {
        denominator = body.AngularEffectiveMassTerm(point, direction, sideB);
    }
    const GmVec3 impulse = impulse_solve_math::ImpulseAlong(direction, length, restitution, denominator);
    if (linearOnly) {
        body.AddImpulse(impulse);
    } else {
        body.AddImpulse(impulse, point);
    }
}

// What the pair's two surface materials give the solve: the restitution,
// taken before the handlers run, and each side's friction, multiplied only
// for the impulses.
struct PairMaterials {
    float restitution = 0.0f;
    float frictionA = 0.0f;
    float frictionB = 0.0f;

    VANTOREL_HOST_DEVICE static PairMaterials For(EPlugSurfaceMaterialId idA, EPlugSurfaceMaterialId idB)
    {
        const CPlugSurfaceMaterialData materialA = CPlugSurfaceMaterialData::ForMaterial(idA);
        const CPlugSurfaceMaterialData materialB = CPlugSurfaceMaterialData::ForMaterial(idB);
        return {materialA.GetRestitutionCoefWith(materialB), materialA.frictionCoef, materialB.frictionCoef};
    }
};

// The body of lower priority takes the whole correction; bodies of one
// priority share it by their solids' masses, and neither moves when one of
// them has no solid. Then each handler has its say, and each body its
// impulse unless a handler vetoed. False when a correction could not be kept:
// the solve stopped there.
template <typename Collision, typename SideA, typename SideB>
VANTOREL_HOST_DEVICE bool SolvePairWith(const Collision& collision, const PairMaterials& materials, SideA& a,
                                        SideB& b)
{
    const float restitution = materials.restitution;

    GmVec3 replacementA;
    GmVec3 replacementB;
    const u32 typeA = a.DynamicType();
    const u32 typeB = b.DynamicType();
    if (typeB < typeA) {
        replacementA = collision.separation.Negated();
    } else if (typeA < typeB) {
        replacementB = collision.separation;
    } else {
        float massA = 0.0f;
        float massB = 0.0f;
        if (a.SolidMass(massA) && b.SolidMass(massB)) {
            impulse_solve_math::SplitEqualPriorityReplacement(collision.separation, massA, massB, replacementA,
                                                              replacementB);
        }
    }

    const GmVec3 speedA = a.SpeedAt(collision.contactPoint);
    const GmVec3 speedB = b.SpeedAt(collision.contactPoint);
    GmVec3 relative = speedB - speedA;

    a.RunHandler(replacementA, relative, true);
    if (!a.AddReplacement(replacementA)) {
        return false;
    }
    b.RunHandler(replacementB, relative, false);
    if (!b.AddReplacement(replacementB)) {
        return false;
    }
    if (a.Vetoed() || b.Vetoed()) {
        return true;
    }

    const float friction = materials.frictionA * materials.frictionB;
    a.ApplyImpulse(collision.contactPoint, collision.impulseNormal, speedA, restitution, friction, 0);
    b.ApplyImpulse(collision.contactPoint, GmMath::Negate(collision.impulseNormal), speedB, restitution, friction, 1);
    return true;
}

// The same from the two materials' ids.
template <typename Collision, typename SideA, typename SideB>
VANTOREL_HOST_DEVICE bool SolvePair(const Collision& collision, EPlugSurfaceMaterialId materialIdA,
                                    EPlugSurfaceMaterialId materialIdB, SideA& a, SideB& b)
{
    return SolvePairWith(collision, PairMaterials::For(materialIdA, materialIdB), a, b);
}

// A contact whose rule gives no impulses: only the handlers hear of it.
template <typename Collision, typename SideA, typename SideB>
VANTOREL_HOST_DEVICE void InformPair(const Collision& collision, SideA& a, SideB& b)
{
    const GmVec3 speedA = a.SpeedAt(collision.contactPoint);
    const GmVec3 speedB = b.SpeedAt(collision.contactPoint);
    const GmVec3 relative = speedB - speedA;
    a.Inform(relative.Negated());
    b.Inform(relative);
}

}  // namespace contact_pair_impulse
