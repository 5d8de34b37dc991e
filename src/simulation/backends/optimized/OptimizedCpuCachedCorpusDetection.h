#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "engine/physics/collision/CHmsCollisionManager.h"

class CHmsCollisionBuffer;
class CHmsCorpus;
class CPlugTree;
class OptimizedCpuStaticSurfaceTransformCache;
class OptimizedCpuStaticSurfaceTransformGroup;

// The collision detection of one moving corpus with a certified static
// cache: the contacts and order of the uncached detection, with each
// against-group's static part taken from the cache (inverse placements,
// triangle sidecars, per-node candidate lists). A group the cache does not
// cover runs the uncached walk. The native one also skips a group the whole
// moving tree cannot touch and offers the group to the static-group packet
// step first; it needs the native square-root switch set.
//
// The cache is constant but its query state changes: one cache per session
// and thread. Status flags are not the reference's on these paths.
void DetectCollisionsCorpusOptimizedCpuCached(CHmsCollisionManager::SZone& zone, CHmsCollisionBuffer& buffer,
                                              CHmsCorpus& corpus, const OptimizedCpuStaticSurfaceTransformCache& cache);
void DetectCollisionsCorpusOptimizedCpuNativeBinary32Cached(CHmsCollisionManager::SZone& zone,
                                                            CHmsCollisionBuffer& buffer, CHmsCorpus& corpus,
                                                            const OptimizedCpuStaticSurfaceTransformCache& cache);

// The cached static walks of one moving node and its subtree against the
// zone's active static target group, whose cache is given. Every node
// visited takes the next ordinal of the counter, before its world-box test.
void DetectCollisionBetweenTreeAndStaticCollisionTreeOptimizedCpuCached(
    CHmsCollisionManager::SZone& zone, const GmIso4& parentIso, CPlugTree* movingTree, u32& ordinalCounter,
    const OptimizedCpuStaticSurfaceTransformGroup& group);
void DetectCollisionBetweenTreeAndStaticCollisionTreeOptimizedCpuNativeBinary32Cached(
    CHmsCollisionManager::SZone& zone, const GmIso4& parentIso, CPlugTree* movingTree, u32& ordinalCounter,
    const OptimizedCpuStaticSurfaceTransformGroup& group);
