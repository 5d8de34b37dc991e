#include "engine/physics/collision/CHmsPhysicalContact.h"

#include "engine/core/math/GmIso4.h"
#include "engine/physics/collision/SHmsPhysicalCollision.h"
#include "engine/physics/world/CHmsCorpus.h"

namespace physical_contact_detail {

void InitForSide(CHmsPhysicalContact& contact, const SHmsPhysicalCollision& collision, CHmsCorpus* self,
                 CPlugTree* tree, EPlugSurfaceMaterialId ownMaterial, CHmsCorpus* peer, CPlugTree* peerTree,
                 EPlugSurfaceMaterialId peerMaterial)
{
    // Every field is written once: the record's storage serves one collision
    // after another, and clearing it all first costs as much again.
    contact.self = self;
    contact.contactTree = tree;
    contact.ownMaterial = ownMaterial;
    if (self != nullptr) {
        self->LocalContactGeometryForCollisionResponse(collision, contact.localImpulseNormal, contact.localContactPoint);
    } else {
        contact.localImpulseNormal = {};
        contact.localContactPoint = {};
    }
    contact.localRelativeSpeed = {};
    contact.replacement = {};
    contact.accepted = false;
    contact.peer = peer;
    contact.peerCollisionTree = peerTree;
    contact.peerMaterial = peerMaterial;
}

}  // namespace physical_contact_detail

void CHmsPhysicalContact::InitForCollisionAResponse(const SHmsPhysicalCollision& collision)
{
    physical_contact_detail::InitForSide(*this, collision, collision.CorpusA(), collision.TreeA(),
                                         collision.materialA, collision.CorpusB(), collision.TreeB(),
                                         collision.materialB);
}

void CHmsPhysicalContact::InitForCollisionBResponse(const SHmsPhysicalCollision& collision)
{
    physical_contact_detail::InitForSide(*this, collision, collision.CorpusB(), collision.TreeB(),
                                         collision.materialB, collision.CorpusA(), collision.TreeA(),
                                         collision.materialA);
}

void CHmsPhysicalContact::SetLocalRelativeSpeedForCollisionResponse(CHmsCorpus& corpus,
                                                                     const GmVec3& worldRelativeSpeed)
{
    if (!corpus.RequestsLocalContactPayloadForCollisionResponse()) {
        return;
    }
    GmVec3 local = worldRelativeSpeed;
    local.MultTranspose(corpus.LocationForCollisionResponse().rotation);
    localRelativeSpeed = local;
}
