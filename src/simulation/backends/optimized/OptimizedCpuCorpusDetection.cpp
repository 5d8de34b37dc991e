/*
 * Supplies four entry points that run the zone's own templated detection with one of two
 * surface-pair queries plugged in. The corpus entries wrap the query in a walk object that the
 * zone's detection receives, while the tree entries hand the query straight to the same static
 * tree walk. Nothing is kept between calls: the query and walk objects are empty and live on the
 * stack.
 */
#include "simulation/backends/optimized/OptimizedCpuCorpusDetection.h"

#include "engine/physics/collision/CHmsCollisionZoneDetectionBody.h"
#include "simulation/optimized_cpu/OptimizedCpuInlineSurfacePairCollision.h"

namespace optimized_cpu_corpus_detection_detail {

using SZone = CHmsCollisionManager::SZone;

struct ReferenceArithmeticPair {
    // The query's int goes back to the zone's walk unchanged, and contacts go into the output
    // buffer that the walk passes in.
    int operator()(const SPlugSurfaceLocatedPair& surfaces, CHmsCollisionBuffer& output) const
    {
        return CPlugSurface::ComputeCollisionOptimizedCpu(surfaces, output);
    }
};

struct NativeBinary32Pair {
    int operator()(const SPlugSurfaceLocatedPair& surfaces, CHmsCollisionBuffer& output) const
    {
        return ComputePlugSurfaceCollisionInlineMathOptimizedCpuNativeBinary32(surfaces, output);
    }
};

// The query is a template parameter, so both arithmetic paths share this one body and cannot drift
// apart in how they walk.
template <class Pair>
struct UncachedStaticWalk {
    // The group argument is accepted only to fit the call and is ignored: the walk reads the
    // zone's active static target group, which must therefore already be set.
    void operator()(SZone& zone, const GmIso4& location, CPlugTree& tree, CHmsCollisionManager::SGroup&) const
    {
        Pair pair;
        zone.DetectCollisionBetweenTreeAndStaticCollisionTreeWith(location, &tree, pair);
    }
};

}  // namespace optimized_cpu_corpus_detection_detail

void DetectCollisionsCorpusOptimizedCpu(CHmsCollisionManager::SZone& zone, CHmsCollisionBuffer& buffer,
                                        CHmsCorpus& corpus)
{
    namespace d = optimized_cpu_corpus_detection_detail;
    d::UncachedStaticWalk<d::ReferenceArithmeticPair> walk;
    zone.DetectCollisionsCorpusWith(buffer, corpus, walk);
}

void DetectCollisionsCorpusOptimizedCpuNativeBinary32(CHmsCollisionManager::SZone& zone, CHmsCollisionBuffer& buffer,
                                                      CHmsCorpus& corpus)
{
    namespace d = optimized_cpu_corpus_detection_detail;
    d::UncachedStaticWalk<d::NativeBinary32Pair> walk;
    zone.DetectCollisionsCorpusWith(buffer, corpus, walk);
}

void DetectCollisionBetweenTreeAndStaticCollisionTreeOptimizedCpu(CHmsCollisionManager::SZone& zone,
                                                                  const GmIso4& parentIso, CPlugTree* movingTree)
{
    optimized_cpu_corpus_detection_detail::ReferenceArithmeticPair pair;
    zone.DetectCollisionBetweenTreeAndStaticCollisionTreeWith(parentIso, movingTree, pair);
}

void DetectCollisionBetweenTreeAndStaticCollisionTreeOptimizedCpuNativeBinary32(CHmsCollisionManager::SZone& zone,
                                                                                const GmIso4& parentIso,
                                                                                CPlugTree* movingTree)
{
    optimized_cpu_corpus_detection_detail::NativeBinary32Pair pair;
    zone.DetectCollisionBetweenTreeAndStaticCollisionTreeWith(parentIso, movingTree, pair);
}
