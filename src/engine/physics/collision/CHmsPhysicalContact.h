#pragma once

#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmVec3.h"
#include "engine/physics/collision/SHmsPhysicalCollision.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/resources/material/EPlugSurfaceMaterialId.h"

#include <cstddef>

class CPlugTree;

// One contact as a body's contact handler sees it: from that body's side,
// with the geometry in its local frame when its item asks for the local
// payload (contact interest above basic). On contacts that get impulses the
// handler may rewrite replacement (the body's position correction, local
// frame) and clear accepted to veto the impulses.
class CHmsPhysicalContact {
public:
    struct SideAView {};
    struct SideBView {};

    CHmsPhysicalContact() = default;
    // Side A's view of the record: A is self. Inline: the response walk
    // makes one per record.
    CHmsPhysicalContact(SideAView, const SHmsPhysicalCollision& collision)
        : CHmsPhysicalContact(collision, collision.CorpusA(), collision.TreeA(), collision.materialA,
                              collision.CorpusB(), collision.TreeB(), collision.materialB)
    {
    }
    // Side B's view; the normal and point keep A's point of view, only
    // expressed in B's frame.
    CHmsPhysicalContact(SideBView, const SHmsPhysicalCollision& collision)
        : CHmsPhysicalContact(collision, collision.CorpusB(), collision.TreeB(), collision.materialB,
                              collision.CorpusA(), collision.TreeA(), collision.materialA)
    {
    }
    // Side A's view when A's frame is known to the caller and A asks for the
    // local payload: a response that keeps the frame while nothing moves A.
    // The frame, in whatever form the caller keeps it, gives the normal and
    // point as LocalGeometryIn does.
    template <typename Frame>
    CHmsPhysicalContact(SideAView, const SHmsPhysicalCollision& collision, const Frame& frame)
        : CHmsPhysicalContact(collision, collision.CorpusA(), collision.TreeA(), collision.materialA,
                              collision.CorpusB(), collision.TreeB(), collision.materialB, nullptr)
    {
        frame.LocalGeometry(collision.impulseNormal, collision.contactPoint, localImpulseNormal, localContactPoint);
    }
    // The record's normal and point in the frame of the given rotation and
    // translation; the outputs are written last, so the frame may stay in
    // registers.
    static void LocalGeometryIn(const GmMat3& rotation, const GmVec3& translation,
                                const SHmsPhysicalCollision& collision, GmVec3& normal, GmVec3& point)
    {
        GmVec3 localNormal = collision.impulseNormal;
        localNormal.MultTranspose(rotation);
        GmVec3 localPoint = collision.contactPoint - translation;
        localPoint.MultTranspose(rotation);
        normal = localNormal;
        point = localPoint;
    }
    void InitForCollisionAResponse(const SHmsPhysicalCollision& collision) { *this = {SideAView{}, collision}; }
    void InitForCollisionBResponse(const SHmsPhysicalCollision& collision) { *this = {SideBView{}, collision}; }
    // The peer's speed relative to the corpus, in its frame; stays zero
    // unless the corpus's item asks for the local payload.
    void SetLocalRelativeSpeedForCollisionResponse(CHmsCorpus& corpus, const GmVec3& worldRelativeSpeed);

    CPlugTree* ContactTree() const { return contactTree; }
    CPlugTree* PeerCollisionTree() const { return peerCollisionTree; }

    CHmsCorpus* self = nullptr;
    CPlugTree* contactTree = nullptr;
    EPlugSurfaceMaterialId ownMaterial = EPlugSurfaceMaterialId_Concrete;
    GmVec3 localImpulseNormal;
    GmVec3 localContactPoint;
    GmVec3 localRelativeSpeed;
    GmVec3 replacement;
    bool accepted = false;
    CHmsCorpus* peer = nullptr;
    CPlugTree* peerCollisionTree = nullptr;
    EPlugSurfaceMaterialId peerMaterial = EPlugSurfaceMaterialId_Concrete;

private:
    // Every field from the record: the walk builds each record's contact in
    // its slot rather than clearing two up front and rewriting them.
    CHmsPhysicalContact(const SHmsPhysicalCollision& collision, CHmsCorpus* ownCorpus, CPlugTree* tree,
                        EPlugSurfaceMaterialId own, CHmsCorpus* peerCorpus, CPlugTree* peerTree,
                        EPlugSurfaceMaterialId peerOwn)
        : CHmsPhysicalContact(collision, ownCorpus, tree, own, peerCorpus, peerTree, peerOwn, nullptr)
    {
        if (ownCorpus != nullptr) {
            ownCorpus->LocalContactGeometryForCollisionResponse(collision, localImpulseNormal, localContactPoint);
        }
    }
    // The same fields but the local geometry, left zero for the caller.
    CHmsPhysicalContact(const SHmsPhysicalCollision&, CHmsCorpus* ownCorpus, CPlugTree* tree,
                        EPlugSurfaceMaterialId own, CHmsCorpus* peerCorpus, CPlugTree* peerTree,
                        EPlugSurfaceMaterialId peerOwn, std::nullptr_t)
        : self(ownCorpus),
          contactTree(tree),
          ownMaterial(own),
          localImpulseNormal(),
          localContactPoint(),
          localRelativeSpeed(),
          replacement(),
          accepted(false),
          peer(peerCorpus),
          peerCollisionTree(peerTree),
          peerMaterial(peerOwn)
    {
    }
};
