/*
 * Runs one moving body against a static scene through the zone's own DetectCollisionsCorpus and
 * through the optimized detectors, and requires the same contacts from each. PoseCases supplies
 * the placements, Detect performs one detection and reduces it to comparable bytes, a count and
 * status flags, and RunDetector picks the function under test. The zone, the body and the
 * transform cache are shared by all poses of a test, so the cache is built and certified before
 * the first detection and only the body's location changes afterwards. Detect sets and resets the
 * floating-point control register around each call.
 */
#include "ZoneStepFixtures.h"

#include "engine/core/binary32/Binary32.h"
#include "engine/core/execution/DeterministicExecutionScope.h"
#include "simulation/backends/optimized/OptimizedCpuCachedCorpusDetection.h"
#include "simulation/backends/optimized/OptimizedCpuCorpusDetection.h"
#include "simulation/optimized_cpu/OptimizedCpuEllipsoidMeshPacket.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticSurfaceTransformCache.h"
#include "support/physics/CollisionSolids.h"
#include "support/physics/ShapeFixtures.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace optimized_cpu_corpus_detection_test {

using optimized_cpu_test::MovingBodyShape;
using optimized_cpu_test::ZoneStepLog;
using optimized_cpu_test::ZoneStepScene;
using SZone = CHmsCollisionManager::SZone;

// The values pair two independent choices: whether the static surface cache is passed in, and
// whether the detection runs under the native square root scope.
enum class Detector : u8 { OptimizedCpu, NativeBinary32, Cached, NativeBinary32Cached };

const char* Name(Detector detector)
{
    switch (detector) {
    case Detector::OptimizedCpu:
        return "OptimizedCpu";
    case Detector::NativeBinary32:
        return "NativeBinary32";
    case Detector::Cached:
        return "Cached";
    case Detector::NativeBinary32Cached:
        return "NativeBinary32Cached";
    }
    // Reached only by a value outside the four enumerators; the switch has no default, so this
    // gives that path a return.
    return "?";
}

// The uncached detectors perform the reference's operations, so they raise
// its flags too.
bool RaisesTheReferenceFlags(Detector detector)
{
    return detector == Detector::OptimizedCpu || detector == Detector::NativeBinary32;
}

// One detection by the detector; the native ones run where the native ticks
// run them, under the native square root.
void RunDetector(Detector detector, SZone& zone, CHmsCollisionBuffer& buffer, CHmsCorpus& corpus,
                 const OptimizedCpuStaticSurfaceTransformCache& cache)
{
    // Held in an optional so that the scope, when wanted, lasts until the function returns and
    // covers the call in the switch below. The two other detectors run with it empty.
    std::optional<Binary32::NativeSqrtScope> nativeSqrt;
    if (detector == Detector::NativeBinary32 || detector == Detector::NativeBinary32Cached) {
        nativeSqrt.emplace();
    }
    switch (detector) {
    case Detector::OptimizedCpu:
        DetectCollisionsCorpusOptimizedCpu(zone, buffer, corpus);
        break;
    case Detector::NativeBinary32:
        DetectCollisionsCorpusOptimizedCpuNativeBinary32(zone, buffer, corpus);
        break;
    case Detector::Cached:
        DetectCollisionsCorpusOptimizedCpuCached(zone, buffer, corpus, cache);
        break;
    case Detector::NativeBinary32Cached:
        DetectCollisionsCorpusOptimizedCpuNativeBinary32Cached(zone, buffer, corpus, cache);
        break;
    }
}

// What two detections are compared by. The bytes hold the logged contacts followed by two
// sphere-contact counts, and flags keeps only the six exception bits of MXCSR.
struct Detection {
    std::vector<u8> bytes;
    u32 contacts = 0;
    u32 flags = 0;
};

// One detection of the body from a clean buffer, with the zone's state and
// the status flags it leaves.
template <typename DetectFn>
Detection Detect(SZone& zone, CHmsCorpus& corpus, u32 mxcsr, DetectFn detect)
{
    CHmsCollisionBuffer buffer;
    ZoneStepLog log(buffer);
    // Loaded after the buffer and the log exist and right before the detection, so the flags read
    // back come from the starting value and the detection alone.
    _mm_setcsr(mxcsr);
    detect(zone, buffer, corpus);
    Detection detection;
    // The low six bits of MXCSR are the sticky exception flags; the mask drops the rounding,
    // exception-mask and flush controls above them.
    detection.flags = _mm_getcsr() & 0x3Fu;
    // Back to the default state, with exceptions masked, rounding to nearest and no flag set,
    // before the contacts are logged. The flags were already saved, so nothing the logging raises
    // can enter them.
    _mm_setcsr(0x1F80u);
    log.AppendContacts(buffer);
    detection.bytes = log.Bytes();
    // Appending the counts to the contact bytes lets one comparison of the vectors cover the
    // zone's bookkeeping as well.
    detection.bytes.push_back(static_cast<u8>(zone.QueuedSphereContacts().size()));
    detection.bytes.push_back(static_cast<u8>(zone.OwnedSphereContactCount()));
    detection.contacts = log.ContactCount();
    return detection;
}

GmIso4 Pose(float x, float y, float z, float turn)
{
    return physics_support::TurnAboutY(turn, {x, y, z});
}

struct PoseCase {
    const char* name;
    GmIso4 pose;
};

// Places near the rippled ground, the flat grid, the box and the sliver,
// then values the arithmetic must carry as the reference does.
std::vector<PoseCase> PoseCases()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Below the smallest normal float, about 1.18e-38, but not zero, so flushing subnormals to
    // zero would change it.
    const float subnormal = 1.0e-40f;
    std::vector<PoseCase> cases;
    // x climbs from -2.5 to 2.45 while (i * 5) % 11 scatters z: i = 0, 1, 2, 3 gives 0, 5, 10, 4,
    // so z is -2.0, 0.0, 2.0, -0.4. All eleven z steps occur before the first one repeats at i =
    // 11.
    for (u32 i = 0; i < 12; ++i) {
        const float x = -2.5f + 0.45f * static_cast<float>(i);
        const float z = -2.0f + 0.4f * static_cast<float>((i * 5) % 11);
        cases.push_back({"near the map", Pose(x, 0.1f + 0.03f * static_cast<float>(i % 4), z, 0.3f * static_cast<float>(i))});
    }
    cases.push_back({"over the flat grid", Pose(0.0f, -0.2f, 4.2f, 0.0f)});
    cases.push_back({"against the box", Pose(1.0f, 0.0f, 0.4f, 0.7f)});
    cases.push_back({"over the sliver", Pose(-2.0f, 0.15f, -2.0f, 0.0f)});
    cases.push_back({"signed zeros", Pose(-0.0f, 0.05f, -0.0f, -0.0f)});
    cases.push_back({"subnormal offsets", Pose(subnormal, 0.1f, -subnormal, subnormal)});
    // The special value is written into the finished pose, so it sits in exactly one component and
    // does not pass through the arithmetic that builds the pose. The three cases after this one do
    // the same.
    GmIso4 nanTranslation = Pose(0.0f, 0.1f, 0.0f, 0.0f);
    nanTranslation.translation.x = nan;
    cases.push_back({"NaN translation", nanTranslation});
    GmIso4 infinite = Pose(0.0f, 0.1f, 0.0f, 0.0f);
    infinite.translation.y = -inf;
    cases.push_back({"infinite translation", infinite});
    GmIso4 nanRotation = Pose(0.5f, 0.1f, 0.5f, 0.0f);
    nanRotation.rotation.basisY.x = nan;
    cases.push_back({"NaN in the rotation", nanRotation});
    GmIso4 subnormalRotation = Pose(0.5f, 0.1f, 0.5f, 0.0f);
    subnormalRotation.rotation.basisX.y = subnormal;
    cases.push_back({"subnormal in the rotation", subnormalRotation});
    return cases;
}

// Every detector against the reference detection, from the same zone and
// the same body pose: contacts field by field and in order, the zone's
// sphere-contact bookkeeping, and the flags where the contract has them.
TEST(OptimizedCpuCorpusDetection, EveryDetectorGivesTheReferenceContactsFromEveryPose)
{
    dodo::simulation::DeterministicExecutionScope scope;
    MovingBodyShape shape;
    shape.ellipsoidCount = 6;
    shape.withSphere = true;
    shape.nestLastEllipsoid = true;
    ZoneStepScene scene(shape);
    // A sliver: two of its triangles have coincident vertices.
    scene.Scene().AddStaticBody(
        physicstest::SurfaceSolid(physicstest::Owned(physics_support::Mesh(
                                      {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {1, 0, 1}, {0, 0.2f, 1}},
                                      {physics_support::MeshTriangle(0, 1, 2), physics_support::MeshTriangle(2, 3, 4),
                                       physics_support::MeshTriangle(0, 2, 3)})))
            .Get(),
        physics_support::Translation(-2.5f, 0.0f, -2.5f));
    SZone& zone = scene.Scene().collisionZone;
    CHmsCorpus& corpus = scene.Body().corpus;
    OptimizedCpuStaticSurfaceTransformCache cache;
    // Built after the sliver was added, so the cache sees the complete static scene. It is then
    // used unchanged for every pose, as only the body moves.
    ASSERT_TRUE(cache.TryRebuild(zone));
    ASSERT_TRUE(cache.CertifyForAdvance(zone, corpus.CollisionTree()));
    zone.PrepareCollisions();

    // Counts reference detections that found a contact, over both control values. With 21 poses
    // that makes 42 detections, of which at least 21 must touch for the final check to hold.
    u32 touching = 0;
    // The second value is the first with the inexact flag, 0x20, already set. A detector has to
    // match the reference both from clear flags and from a flag that is already raised.
    for (const u32 mxcsr : {0x1F80u, 0x1FA0u}) {
        for (const PoseCase& c : PoseCases()) {
            SCOPED_TRACE(std::string(c.name) + ", mxcsr " + std::to_string(mxcsr));
            corpus.SetLocation(c.pose);
            const Detection reference =
                Detect(zone, corpus, mxcsr, [](SZone& z, CHmsCollisionBuffer& b, CHmsCorpus& k) {
                    z.DetectCollisionsCorpus(b, k);
                });
            touching += reference.contacts > 0 ? 1 : 0;
            for (const Detector detector : {Detector::OptimizedCpu, Detector::NativeBinary32, Detector::Cached,
                                            Detector::NativeBinary32Cached}) {
                SCOPED_TRACE(Name(detector));
                const Detection detection =
                    Detect(zone, corpus, mxcsr, [&](SZone& z, CHmsCollisionBuffer& b, CHmsCorpus& k) {
                        RunDetector(detector, z, b, k, cache);
                    });
                EXPECT_EQ(detection.contacts, reference.contacts);
                EXPECT_TRUE(detection.bytes == reference.bytes);
                // The cached detectors are held to the same contacts but not to the same flags.
                if (RaisesTheReferenceFlags(detector)) {
                    EXPECT_EQ(detection.flags, reference.flags);
                }
            }
        }
    }
    // Most poses touch something, so the comparisons are of contacts.
    EXPECT_GT(touching, 20u);
}

// A tree with more surfaces than the cached detection gathers at once is
// walked node by node, with the reference's contacts in the reference order.
TEST(OptimizedCpuCorpusDetection, ATreeWithMoreSurfacesThanAreGatheredGivesTheReferenceContacts)
{
    dodo::simulation::DeterministicExecutionScope scope;
    MovingBodyShape shape;
    // With the sphere this makes eighteen surfaces, against seven in the test above.
    shape.ellipsoidCount = 17;
    shape.withSphere = true;
    ZoneStepScene scene(shape);
    SZone& zone = scene.Scene().collisionZone;
    CHmsCorpus& corpus = scene.Body().corpus;
    OptimizedCpuStaticSurfaceTransformCache cache;
    ASSERT_TRUE(cache.TryRebuild(zone));
    ASSERT_TRUE(cache.CertifyForAdvance(zone, corpus.CollisionTree()));
    zone.PrepareCollisions();

    u32 touching = 0;
    for (const PoseCase& c : PoseCases()) {
        SCOPED_TRACE(c.name);
        corpus.SetLocation(c.pose);
        const Detection reference = Detect(zone, corpus, 0x1FA0u, [](SZone& z, CHmsCollisionBuffer& b, CHmsCorpus& k) {
            z.DetectCollisionsCorpus(b, k);
        });
        touching += reference.contacts > 0 ? 1 : 0;
        // Only the cached detectors are run here, since the limit on gathered surfaces is theirs.
        // Flags are not compared, so one starting control value is enough.
        for (const Detector detector : {Detector::Cached, Detector::NativeBinary32Cached}) {
            SCOPED_TRACE(Name(detector));
            const Detection detection =
                Detect(zone, corpus, 0x1FA0u, [&](SZone& z, CHmsCollisionBuffer& b, CHmsCorpus& k) {
                    RunDetector(detector, z, b, k, cache);
                });
            EXPECT_EQ(detection.contacts, reference.contacts);
            EXPECT_TRUE(detection.bytes == reference.bytes);
        }
    }
    // The 21 poses are visited once here, so at least six of them must touch.
    EXPECT_GT(touching, 5u);
}

}  // namespace optimized_cpu_corpus_detection_test
