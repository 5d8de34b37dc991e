/*
 * Takes one corpus through the entries of its group: enabled moving pairs first, then the static
 * pass, with queued sphere contacts merged once at the end. The static walk recurses through the
 * moving tree and, for each surface in it, scans the target group's flat list of octree cells. The
 * two templates meet through activeStaticTargetGroup_, which the first sets and the second reads.
 */
#pragma once

// The corpus detection and the static walk, shared by the reference
// detection and the optimized ones: only the static part of an
// against-group, or the surface-pair collision of the static walk, differs.

#include "engine/physics/collision/CHmsCollisionBuffer.h"
#include "engine/physics/collision/CHmsCollisionZone.h"
#include "engine/physics/collision/SColOctreeCell.h"
#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/SPlugSurfaceLocatedPair.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/rendering/tree/CPlugTree.h"

template <class StaticPass>
void CHmsCollisionManager::SZone::DetectCollisionsCorpusWith(CHmsCollisionBuffer& buffer, CHmsCorpus& corpus,
                                                             StaticPass& staticPass)
{
    activeCollisionBuffer_ = &buffer;
    const CHmsItem* item = corpus.Item();
    // Group numbers start at 1 and 0 means none: group 3 is looked up at index 2. Without the
    // check below, 0 - 1 would wrap to the largest u32.
    const u32 groupValue = item != nullptr ? item->CollisionGroup() : 0;
    SGroup* group = groupValue >= 1 ? GroupAtOrNull(groupValue - 1) : nullptr;
    CPlugTree* tree = corpus.CollisionTree();
    if (group != nullptr && tree != nullptr) {
        for (const SGroup::SAgainstGroup& entry : group->againstGroups_) {
            activeCollisionGroupPair_ = entry.CollisionGroupPair();
            SGroup* target = entry.TargetGroup();
            if (target == nullptr) {
                continue;
            }
            // The corpus is among its own group's targets; its self pair is
            // never enabled.
            for (const SGroup::MovingCorpusState& other : target->movingCorpuses_) {
                if (entry.Schedule().IsEnabled(&corpus, other.corpus)) {
                    DetectCollisionBetween(corpus, *other.corpus);
                }
            }
            activeStaticTargetGroup_ = target;
            if (target->StaticTreeCount() > 1) {
                // Set again here because DetectCollisionBetween, which also sets it, does not run
                // when no moving pair is enabled.
                activeCorpusA_ = &corpus;
                const GmIso4 location = corpus.LocationIso();
                staticPass(*this, location, *tree, *target);
            }
        }
    }
    // Outside the group check, so the queue is emptied even for a corpus without a group or tree.
    MergeQueuedSphereContacts(buffer);
}

// movingIso is the pose of movingTree's parent. Children are walked before the tree's own surface,
// so their contacts are recorded first, and a tree without a world box drops its whole subtree.
template <class PairQuery>
void CHmsCollisionManager::SZone::DetectCollisionBetweenTreeAndStaticCollisionTreeWith(const GmIso4& movingIso,
                                                                                       CPlugTree* movingTree,
                                                                                       PairQuery& pairQuery)
{
    if (movingTree == nullptr || !movingTree->HasWorldBox()) {
        return;
    }
    GmIso4 pose;
    movingTree->ComposeCollisionIso(movingIso, pose);
    const u32 childCount = movingTree->GetChildCount();
    for (u32 i = 0; i < childCount; ++i) {
        DetectCollisionBetweenTreeAndStaticCollisionTreeWith(pose, movingTree->GetChild(i), pairQuery);
    }
    const CPlugSurface* movingSurface = CPlugSurface::Of(movingTree->Surface());
    if (movingSurface == nullptr || activeStaticTargetGroup_ == nullptr) {
        return;
    }
    GmBoxAligned movingBox;
    // Takes the parent's pose, as in ComputeCollision; the surface query below takes the composed
    // one.
    movingTree->GetTransformedCollisionBox(movingIso, movingBox);

    const CHmsStaticCollisionOctree& cells = activeStaticTargetGroup_->StaticTrees();
    const u32 cellCount = cells.GetCount();
    u32 i = 0;
    while (i < cellCount) {
        const SColOctreeCell& cell = cells[i];
        // The cells are stored parent first, each followed by its subtree, so a miss can jump over
        // all descendants. At index 4 with a count of 3, a miss goes on at 7 and an overlap at 5.
        // The count must include the cell itself, or the loop would not advance.
        if (movingBox.TestInter(cell.Bounds()) == 0) {
            i += cell.SubtreeEntryCount();
            continue;
        }
        // ContainsSurface comes first because SurfaceData is only read for cells that hold a
        // surface.
        if (cell.ContainsSurface() && cell.SurfaceData().tree->HasWorldBox()) {
            const SColOctreeCell::StaticSurface& target = cell.SurfaceData();
            SHmsSphereBufferContact* sphere = nullptr;
            CHmsCollisionBuffer& output = ChooseCollisionOutputBuffer(movingTree, *movingSurface, sphere);
            const u32 firstNew = output.PhysicalCollisionCount();
            const SPlugSurfaceLocatedPair surfaces(*movingSurface, pose, *target.surface, target.location);
            if (pairQuery(surfaces, output) != 0) {
                if (sphere != nullptr) {
                    AddSphereContactOnce(*sphere);
                }
                TagNewStaticCollisions(output, firstNew, movingTree, cell);
            }
        }
        i += 1;
    }
}
