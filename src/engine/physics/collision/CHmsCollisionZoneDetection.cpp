/*
 * Finds one corpus's contacts with other moving corpora and with static surfaces.
 * DetectCollisionBetween hands the collision trees of two corpora to ComputeCollision, which walks
 * them together, culls by box and passes surface pairs to ComputeSurfaceCollisionAndTag. The
 * active corpora, group pair and static target group are members, not arguments, so they must be
 * set before a walk that reads them. Contacts that go through a sphere contact are queued on the
 * way and reach the caller's buffer when MergeQueuedSphereContacts runs.
 */
#include "engine/physics/collision/CHmsCollisionBuffer.h"
#include "engine/physics/collision/CHmsCollisionZone.h"
#include "engine/physics/collision/CHmsCollisionZoneDetectionBody.h"
#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/SPlugSurfaceLocatedPair.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/rendering/tree/CPlugTree.h"

using SGroup = CHmsCollisionManager::SGroup;
using SZone = CHmsCollisionManager::SZone;

void SZone::DetectCollisionsCorpus(CHmsCollisionBuffer& buffer, CHmsCorpus& corpus)
{
    // The group argument goes unused: the walk reads activeStaticTargetGroup_, which
    // DetectCollisionsCorpusWith sets before calling the pass.
    const auto staticWalk = [](SZone& zone, const GmIso4& location, CPlugTree& tree, SGroup&) {
        zone.DetectCollisionBetweenTreeAndStaticCollisionTree(location, &tree);
    };
    DetectCollisionsCorpusWith(buffer, corpus, staticWalk);
}

void SZone::DetectCollisionBetween(CHmsCorpus& a, CHmsCorpus& b)
{
    activeCorpusA_ = &a;
    activeCorpusB_ = &b;
    CPlugTree* treeA = a.CollisionTree();
    CPlugTree* treeB = b.CollisionTree();
    if (treeA == nullptr || treeB == nullptr) {
        return;
    }
    // Copies: a corpus's location query reuses one scratch pose.
    const GmIso4 isoA = a.LocationIso();
    const GmIso4 isoB = b.LocationIso();
    ComputeCollision({treeA, &isoA, treeB, &isoB});
}

// Returns 1 if any surface pair hit, else 0. Each incoming pose is the parent's; the tree's own is
// composed here and handed to its children. Root meets root, each root meets the other's
// descendants, then children meet children, so no node pair is tested twice. With 2 and 3 leaf
// children, all with surfaces and overlapping boxes, that is 1 + 3 + 2 + 6 = 12 pairs, or 3 times
// 4.
int SZone::ComputeCollision(const SPlugTreeLocatedPair& pair)
{
    CPlugTree& treeA = *pair.treeA;
    CPlugTree& treeB = *pair.treeB;
    if (!treeA.AllowsSurfaceCollision() || !treeB.HasWorldBox()) {
        return 0;
    }
    GmBoxAligned boxA;
    GmBoxAligned boxB;
    // The boxes take the parent's pose, not the composed one. A miss drops both subtrees, so a
    // tree's box has to enclose its children.
    treeA.GetTransformedCollisionBox(*pair.isoA, boxA);
    treeB.GetTransformedCollisionBox(*pair.isoB, boxB);
    if (boxA.TestInter(boxB) == 0) {
        return 0;
    }
    GmIso4 poseA;
    GmIso4 poseB;
    treeA.ComposeCollisionIso(*pair.isoA, poseA);
    treeB.ComposeCollisionIso(*pair.isoB, poseB);

    const CPlugSurface* surfaceA = CPlugSurface::Of(treeA.Surface());
    const CPlugSurface* surfaceB = CPlugSurface::Of(treeB.Surface());
    int hit = 0;
    if (surfaceA != nullptr && surfaceB != nullptr) {
        hit |= ComputeSurfaceCollisionAndTag(&treeA, poseA, *surfaceA, &treeB, poseB, *surfaceB);
    }
    const u32 childCountA = treeA.GetChildCount();
    const u32 childCountB = treeB.GetChildCount();
    if (surfaceA != nullptr) {
        for (u32 j = 0; j < childCountB; ++j) {
            hit |= ComputeCollisionTree1RootOnly({&treeA, &poseA, treeB.GetChild(j), &poseB}, boxA);
        }
    }
    if (surfaceB != nullptr) {
        for (u32 i = 0; i < childCountA; ++i) {
            hit |= ComputeCollisionTree2RootOnly({treeA.GetChild(i), &poseA, &treeB, &poseB}, boxB);
        }
    }
    for (u32 i = 0; i < childCountA; ++i) {
        for (u32 j = 0; j < childCountB; ++j) {
            hit |= ComputeCollision({treeA.GetChild(i), &poseA, treeB.GetChild(j), &poseB});
        }
    }
    return hit;
}

// Tests A's root surface alone against treeB and its descendants. The two poses differ in meaning:
// isoA is A's own composed pose, isoB that of treeB's parent. boxA passes unchanged through the
// recursion.
int SZone::ComputeCollisionTree1RootOnly(const SPlugTreeLocatedPair& pair, const GmBoxAligned& boxA)
{
    CPlugTree& treeB = *pair.treeB;
    if (!treeB.HasWorldBox()) {
        return 0;
    }
    GmBoxAligned boxB;
    treeB.GetTransformedCollisionBox(*pair.isoB, boxB);
    if (boxB.TestInter(boxA) == 0) {
        return 0;
    }
    GmIso4 poseB;
    treeB.ComposeCollisionIso(*pair.isoB, poseB);
    int hit = 0;
    const CPlugSurface* surfaceA = CPlugSurface::Of(pair.treeA->Surface());
    const CPlugSurface* surfaceB = CPlugSurface::Of(treeB.Surface());
    if (surfaceA != nullptr && surfaceB != nullptr) {
        hit |= ComputeSurfaceCollisionAndTag(pair.treeA, *pair.isoA, *surfaceA, &treeB, poseB, *surfaceB);
    }
    const u32 childCount = treeB.GetChildCount();
    for (u32 j = 0; j < childCount; ++j) {
        hit |= ComputeCollisionTree1RootOnly({pair.treeA, pair.isoA, treeB.GetChild(j), &poseB}, boxA);
    }
    return hit;
}

// Mirror of ComputeCollisionTree1RootOnly: B's root stays fixed with its composed pose, and isoA
// is the parent's.
int SZone::ComputeCollisionTree2RootOnly(const SPlugTreeLocatedPair& pair, const GmBoxAligned& boxB)
{
    CPlugTree& treeA = *pair.treeA;
    if (!treeA.AllowsSurfaceCollision()) {
        return 0;
    }
    GmBoxAligned boxA;
    treeA.GetTransformedCollisionBox(*pair.isoA, boxA);
    if (boxA.TestInter(boxB) == 0) {
        return 0;
    }
    GmIso4 poseA;
    treeA.ComposeCollisionIso(*pair.isoA, poseA);
    int hit = 0;
    const CPlugSurface* surfaceA = CPlugSurface::Of(treeA.Surface());
    const CPlugSurface* surfaceB = CPlugSurface::Of(pair.treeB->Surface());
    if (surfaceA != nullptr && surfaceB != nullptr) {
        hit |= ComputeSurfaceCollisionAndTag(&treeA, poseA, *surfaceA, pair.treeB, *pair.isoB, *surfaceB);
    }
    const u32 childCount = treeA.GetChildCount();
    for (u32 i = 0; i < childCount; ++i) {
        hit |= ComputeCollisionTree2RootOnly({treeA.GetChild(i), &poseA, pair.treeB, pair.isoB}, boxB);
    }
    return hit;
}

void SZone::DetectCollisionBetweenTreeAndStaticCollisionTree(const GmIso4& movingIso, CPlugTree* movingTree)
{
    const auto pairQuery = [](const SPlugSurfaceLocatedPair& surfaces, CHmsCollisionBuffer& output) {
        return CPlugSurface::ComputeCollision(surfaces, output);
    };
    DetectCollisionBetweenTreeAndStaticCollisionTreeWith(movingIso, movingTree, pairQuery);
}

int SZone::ComputeSurfaceCollisionAndTag(CPlugTree* treeA, const GmIso4& poseA, const CPlugSurface& surfaceA,
                                         CPlugTree* treeB, const GmIso4& poseB, const CPlugSurface& surfaceB)
{
    SHmsSphereBufferContact* sphere = nullptr;
    CHmsCollisionBuffer& output = ChooseCollisionOutputBuffer(treeA, surfaceA, sphere);
    // Must be read from the chosen output before the query, since tagging starts at this index:
    // with 5 records present and 2 added, it starts at 5.
    const u32 firstNew = output.PhysicalCollisionCount();
    if (CPlugSurface::ComputeCollision(SPlugSurfaceLocatedPair(surfaceA, poseA, surfaceB, poseB), output) == 0) {
        return 0;
    }
    // Queued only after a hit, so a sphere contact without new collisions is not added here.
    if (sphere != nullptr) {
        AddSphereContactOnce(*sphere);
    }
    TagNewCollisions(output, firstNew, treeA, treeB);
    return 1;
}

// Searches the owned contacts by tree and makes one if none matches; both paths refill slot. The
// contact lives on the heap behind a unique_ptr, so pointers to it survive growth of the owning
// list.
SHmsSphereBufferContact& SZone::FindOrMakeTreeSphereContact(CPlugTree* tree, CachedSphereContact& slot)
{
    for (const OwnedSphereContact& owned : ownedSphereContacts_) {
        if (owned.tree == tree) {
            slot = {tree, owned.contact.get()};
            return *owned.contact;
        }
    }
    OwnedSphereContact& created = ownedSphereContacts_.emplace_back();
    created.tree = tree;
    created.contact = std::make_unique<SHmsSphereBufferContact>();
    slot = {tree, created.contact.get()};
    return *created.contact;
}

void SZone::MergeQueuedSphereContacts(CHmsCollisionBuffer& buffer)
{
    for (SHmsSphereBufferContact* contact : sphereBufferContacts_) {
        contact->MergeAndAddToCollisions(buffer);
    }
    // Drops only the pointers. Without this, the next corpus would merge the same contacts again.
    sphereBufferContacts_.clear();
}

void SZone::TagNewCollisions(CHmsCollisionBuffer& buffer, u32 firstNew, CPlugTree* treeA, CPlugTree* treeB)
{
    TagCollisionsFrom(buffer, firstNew, activeCorpusA_, treeA, activeCorpusB_, treeB, activeCollisionGroupPair_);
}

// Sets the buffer and source that DetectCollisionsCorpusWith would set before a static pass.
// Sphere contacts queued afterwards wait until MergeQueuedSphereContacts is called.
void SZone::BeginReplayStaticCollisionPass(CHmsCollisionBuffer& buffer, CHmsCorpus& source)
{
    activeCollisionBuffer_ = &buffer;
    activeCorpusA_ = &source;
}

// Needed before each static walk, which returns without testing surfaces when the target group is
// null.
void SZone::SelectReplayStaticCollisionTarget(const SGroup::SAgainstGroup& entry)
{
    activeCollisionGroupPair_ = entry.CollisionGroupPair();
    activeStaticTargetGroup_ = entry.TargetGroup();
}
