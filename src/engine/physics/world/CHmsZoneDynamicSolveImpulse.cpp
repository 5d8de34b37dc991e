#include "engine/physics/collision/CHmsPhysicalContact.h"
#include "engine/physics/collision/SHmsPhysicalCollision.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/dynamics/ImpulseSolveMath.h"
#include "engine/physics/surface/CPlugSurfaceMaterialData.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/physics/world/CHmsZoneDynamic.h"
#include "engine/solid/CPlugSolid.h"

#include <bit>
#include <optional>

namespace impulse_solver_detail {

static_assert(std::bit_cast<u32>(impulse_solve_math::ImpulseSpeedEpsilon) == 0x3727C5ACu);

// A corpus without item counts as static.
u32 DynamicTypeOf(const CHmsCorpus& corpus)
{
    const CHmsItem* item = corpus.Item();
    return item != nullptr ? item->DynamicTypeForSolveImpulse() : CHmsItem::EDynamicType_Static;
}

// The mass of the item's solid; none when the body has no item or solid.
std::optional<float> SolidMass(const CHmsCorpus& corpus)
{
    const CHmsItem* item = corpus.Item();
    if (item == nullptr || item->Solid() == nullptr) {
        return std::nullopt;
    }
    return item->Solid()->Physical().Parameters().mass;
}

}  // namespace impulse_solver_detail

void CHmsZoneDynamic::SolveImpulse(const SHmsPhysicalCollision& source, CHmsPhysicalContact* contactA,
                                   CHmsPhysicalContact* contactB)
{
    namespace d = impulse_solver_detail;
    SHmsPhysicalCollision collision = source;
    CHmsCorpus& a = *collision.CorpusA();
    CHmsCorpus& b = *collision.CorpusB();
    CHmsDyna* dynaA = a.Dynamics();
    CHmsDyna* dynaB = b.Dynamics();

    const CPlugSurfaceMaterialData materialA = CPlugSurfaceMaterialData::ForMaterial(collision.materialA);
    const CPlugSurfaceMaterialData materialB = CPlugSurfaceMaterialData::ForMaterial(collision.materialB);
    const float restitution = materialA.GetRestitutionCoefWith(materialB);

    // The body of lower priority takes the whole correction.
    GmVec3 replacementA;
    GmVec3 replacementB;
    const u32 typeA = d::DynamicTypeOf(a);
    const u32 typeB = d::DynamicTypeOf(b);
    if (typeB < typeA) {
        replacementA = collision.separation.Negated();
    } else if (typeA < typeB) {
        replacementB = collision.separation;
    } else {
        // A body whose solid is gone (a handler may release it) has no mass
        // to share by: neither body is corrected for this contact.
        const std::optional<float> massA = d::SolidMass(a);
        const std::optional<float> massB = d::SolidMass(b);
        if (massA && massB) {
            impulse_solve_math::SplitEqualPriorityReplacement(collision.separation, *massA, *massB, replacementA,
                                                              replacementB);
        }
    }

    const GmVec3 speedA = a.CollisionPointVelocityForSolveImpulse(collision.contactPoint);
    const GmVec3 speedB = b.CollisionPointVelocityForSolveImpulse(collision.contactPoint);
    GmVec3 relative = speedB - speedA;

    a.RunContactHandlerAndApplyReplacementForSolveImpulse(contactA, replacementA, relative, 1);
    if (dynaA != nullptr) {
        dynaA->AddReplacement(replacementA);
    }
    b.RunContactHandlerAndApplyReplacementForSolveImpulse(contactB, replacementB, relative, 0);
    if (dynaB != nullptr) {
        dynaB->AddReplacement(replacementB);
    }
    if ((contactA != nullptr && !contactA->accepted) || (contactB != nullptr && !contactB->accepted)) {
        return;
    }

    const float friction = materialA.frictionCoef * materialB.frictionCoef;
    a.ApplyImpulseForSolveImpulse(dynaA, collision, speedA, restitution, friction, 0);
    collision.NegateContactGeometryForBodyB();
    b.ApplyImpulseForSolveImpulse(dynaB, collision, speedB, restitution, friction, 1);
}

GmVec3 CHmsCorpus::CollisionPointVelocityForSolveImpulse(const GmVec3& point) const
{
    GmVec3 speed;
    if (dyna_ != nullptr) {
        dyna_->GetSpeed(point, speed);
    }
    return speed;
}

bool CHmsCorpus::UsesLinearImpulseOnlyForSolveImpulse() const
{
    return item_ != nullptr && item_->GetProperties().forcePointDynamicCollisionResponse;
}

void CHmsCorpus::RunContactHandlerAndApplyReplacementForSolveImpulse(CHmsPhysicalContact* contact,
                                                                     GmVec3& worldReplacement,
                                                                     GmVec3& relativeSpeed, int sideAContact)
{
    if (contact == nullptr) {
        return;
    }
    const GmMat3 rotation = LocationForSolveImpulse().rotation;
    contact->accepted = true;
    GmVec3 replacement = worldReplacement;
    replacement.MultTranspose(rotation);
    contact->replacement = replacement;
    GmVec3 speed = sideAContact != 0 ? relativeSpeed.Negated() : relativeSpeed;
    speed.MultTranspose(rotation);
    contact->localRelativeSpeed = speed;

    if (item_ != nullptr) {
        item_->RunAbsorbContactCallback(contact);
    }

    GmVec3 corrected = contact->replacement;
    if (sideAContact != 0) {
        corrected.LocalToWorldMat3SideAForSolveImpulse(rotation);
    } else {
        corrected.LocalToWorldMat3ForSolveImpulse(rotation);
    }
    worldReplacement = corrected;
    GmVec3 worldSpeed = contact->localRelativeSpeed;
    worldSpeed.Mult(rotation);
    contact->localRelativeSpeed = worldSpeed;
    if (sideAContact != 0) {
        relativeSpeed = worldSpeed.Negated();
    }
}

void CHmsCorpus::ApplyImpulseForSolveImpulse(CHmsDyna* dyna, const SHmsPhysicalCollision& collision,
                                             const GmVec3& speed, float restitution, float friction, int sideB)
{
    if (dyna == nullptr) {
        return;
    }
    GmVec3 direction;
    float length = 0.0f;
    if (!impulse_solve_math::StoppingDirection(speed, collision.impulseNormal, friction, direction, length)) {
        return;
    }
    const bool linearOnly = UsesLinearImpulseOnlyForSolveImpulse();
    float denominator = dyna->InverseMass();
    if (dyna->UsesFullAngularDynamics() && !linearOnly) {
        denominator = dyna->AngularEffectiveMassTermForSolveImpulse(collision.contactPoint, direction, sideB);
    }
    const GmVec3 impulse = impulse_solve_math::ImpulseAlong(direction, length, restitution, denominator);
    if (linearOnly) {
        dyna->AddImpulse(impulse);
    } else {
        dyna->AddImpulse(impulse, collision.contactPoint);
    }
}
