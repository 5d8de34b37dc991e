#pragma once

#include "engine/core/math/GmIso4.h"
#include "engine/physics/collision/CHmsCollisionManager.h"

class CHmsCollisionBuffer;
class CHmsCorpus;
class CPlugTree;

// The collision detection of one moving corpus without the static cache:
// the reference detection step for step, with only the surface pair of a
// moving surface against a static one exchanged. The first runs the
// optimized queries in reference arithmetic; the second the inline native
// queries, which need the thread's native square-root switch set (the native
// world steps set it). Contacts, their order, the zone's bookkeeping and the
// status flags are the reference's wherever the surface-pair queries agree.
void DetectCollisionsCorpusOptimizedCpu(CHmsCollisionManager::SZone& zone, CHmsCollisionBuffer& buffer,
                                        CHmsCorpus& corpus);
void DetectCollisionsCorpusOptimizedCpuNativeBinary32(CHmsCollisionManager::SZone& zone, CHmsCollisionBuffer& buffer,
                                                      CHmsCorpus& corpus);

// The static walks of the two detections for one moving node and its
// subtree, against the zone's active static target group.
void DetectCollisionBetweenTreeAndStaticCollisionTreeOptimizedCpu(CHmsCollisionManager::SZone& zone,
                                                                  const GmIso4& parentIso, CPlugTree* movingTree);
void DetectCollisionBetweenTreeAndStaticCollisionTreeOptimizedCpuNativeBinary32(CHmsCollisionManager::SZone& zone,
                                                                                const GmIso4& parentIso,
                                                                                CPlugTree* movingTree);
