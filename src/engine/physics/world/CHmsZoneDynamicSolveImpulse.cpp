/*
 * Hands one collision record to the pair impulse solver, and gives corpora the per-body steps of a
 * solve: telling whether just linear impulse applies, running the contact handler, and applying a
 * stopping impulse. The corpus steps tolerate a lacking piece, so a corpus without an item has no
 * callback and a null dyna receives no impulse.
 */
#include "engine/physics/collision/CHmsPhysicalContact.h"
#include "engine/physics/collision/SHmsPhysicalCollision.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/dynamics/ContactPairImpulseSolve.h"
#include "engine/physics/dynamics/ImpulseSolveMath.h"
#include "engine/physics/surface/CPlugSurfaceMaterialData.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/physics/world/CHmsSolveImpulseSide.h"
#include "engine/physics/world/CHmsZoneDynamic.h"
#include "engine/solid/CPlugSolid.h"

#include <bit>

// Pins the threshold to its exact bits, so a change to the constant stops the build instead of
// silently altering results.
static_assert(std::bit_cast<u32>(impulse_solve_math::ImpulseSpeedEpsilon) == 0x3727C5ACu);

void CHmsZoneDynamic::SolveImpulse(const SHmsPhysicalCollision& source, CHmsPhysicalContact* contactA,
                                   CHmsPhysicalContact* contactB)
{
    // A handler may change the buffer the record lives in.
    const SHmsPhysicalCollision collision = source;
    // Both corpora must be non-null here; ComputeCollisionResponseWith skips records that lack
    // either.
    CHmsSolveImpulseSide a(*collision.CorpusA(), contactA);
    CHmsSolveImpulseSide b(*collision.CorpusB(), contactB);
    contact_pair_impulse::SolvePair(collision, collision.materialA, collision.materialB, a, b);
}

bool CHmsCorpus::UsesLinearImpulseOnlyForSolveImpulse() const
{
    return item_ != nullptr && item_->GetProperties().forcePointDynamicCollisionResponse;
}

void CHmsCorpus::RunContactHandlerAndApplyReplacementForSolveImpulse(CHmsPhysicalContact* contact,
                                                                     GmVec3& worldReplacement,
                                                                     GmVec3& relativeSpeed, int sideAContact)
{
    // Returning here leaves worldReplacement and relativeSpeed as the caller passed them.
    if (contact == nullptr) {
        return;
    }
    contact_pair_impulse::RunSideHandler(*contact, LocationForSolveImpulse().rotation, worldReplacement, relativeSpeed,
                                         sideAContact != 0, [this](CHmsPhysicalContact& shown) {
                                             // RunSideHandler is still called for a corpus without
                                             // an item; just the callback inside is skipped.
                                             if (item_ != nullptr) {
                                                 item_->RunAbsorbContactCallback(&shown);
                                             }
                                         });
}

void CHmsCorpus::ApplyImpulseForSolveImpulse(CHmsDyna* dyna, const GmVec3& point, const GmVec3& normal,
                                             const GmVec3& speed, float restitution, float friction, int sideB)
{
    if (dyna == nullptr) {
        return;
    }
    CHmsSolveImpulseBody body{*dyna, UsesLinearImpulseOnlyForSolveImpulse()};
    contact_pair_impulse::ApplyStoppingImpulse(body, point, normal, speed, restitution, friction, sideB);
}
