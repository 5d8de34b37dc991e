/*
 * Builds a small collision scene, steps it by one of several routes and turns what happens into a
 * byte sequence, so that routes can be compared byte for byte. The scene registers its log as the
 * zone's substep observer, so substeps are recorded from inside the step; the state and contacts
 * left at the end are appended once the step returns. The scene and its log share the zone's
 * collision buffer, which the log only reads. Log and cache persist across steps, so repeated
 * steps extend one sequence.
 */
#include "ZoneStepFixtures.h"

#include "engine/core/binary32/Binary32.h"
#include "engine/physics/collision/SHmsPhysicalCollision.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "simulation/backends/optimized/OptimizedCpuPhysicsStep.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticSurfaceTransformCache.h"
#include "support/physics/CollisionSolids.h"
#include "support/physics/ShapeFixtures.h"

#include <bit>

namespace optimized_cpu_test {

const char* ZoneStepPathName(ZoneStepPath path)
{
    // There is no default case, so a compiler can warn when an enumerator has no name here; a
    // value outside the enumeration falls through to "?".
    switch (path) {
    case ZoneStepPath::Reference:
        return "Reference";
    case ZoneStepPath::OptimizedCpu:
        return "OptimizedCpu";
    case ZoneStepPath::OptimizedCpuCached:
        return "OptimizedCpuCached";
    case ZoneStepPath::OptimizedCpuNativeBinary32:
        return "OptimizedCpuNativeBinary32";
    case ZoneStepPath::OptimizedCpuNativeBinary32Cached:
        return "OptimizedCpuNativeBinary32Cached";
    }
    return "?";
}

void ZoneStepLog::BeforeCollisionSubstep(CHmsCorpus& corpus, float dt)
{
    ++substeps_;
    AppendPointer(&corpus);
    Append(std::bit_cast<u32>(dt));
}

void ZoneStepLog::AfterCollisionSubstep(CHmsCorpus& corpus, float dt)
{
    AppendPointer(&corpus);
    Append(std::bit_cast<u32>(dt));
    // A corpus without dynamics adds no state bytes, and its contacts follow the time step
    // directly.
    if (const CHmsDyna* dyna = corpus.Dynamics()) {
        AppendState(*dyna);
    }
    AppendContacts(*buffer_);
}

void ZoneStepLog::AppendState(const CHmsDyna& dyna)
{
    // Both states are logged, so two routes that agree on the current state but differ in the
    // temporary one still give different bytes.
    Append(dyna.CurrentState());
    Append(dyna.TemporaryState());
}

void ZoneStepLog::AppendContacts(const CHmsCollisionBuffer& buffer)
{
    // The count goes first, so an empty buffer still leaves a mark in the log.
    Append(buffer.PhysicalCollisionCount());
    for (const SHmsPhysicalCollision& c : buffer.PhysicalCollisions()) {
        // Counts logged records, not distinct contacts: one still in the buffer when the step ends
        // is counted after its substep and again by Step.
        ++contacts_;
        // Field by field: the record has padding.
        Append(c.separation);
        Append(c.impulseNormal);
        Append(c.contactPoint);
        Append(c.localMaterialA);
        Append(c.localMaterialB);
        Append(c.materialA);
        Append(c.materialB);
        Append(c.sphereMergePrimary);
        Append(c.extraNegated);
        AppendPointer(c.CorpusA());
        AppendPointer(c.TreeA());
        AppendPointer(c.CorpusB());
        AppendPointer(c.TreeB());
        AppendPointer(c.CollisionGroupPair());
    }
}

void ZoneStepLog::AppendPointer(const void* pointer)
{
    // Null gets a fixed mark and never enters seen_, so it does not shift the numbers of real
    // pointers.
    if (pointer == nullptr) {
        Append(u32{0xFFFFFFFFu});
        return;
    }
    // The size is read before the insertion, so the first pointer gets 0 and the next new one 1; a
    // pointer seen before keeps its number.
    const auto [entry, inserted] = seen_.try_emplace(pointer, static_cast<u32>(seen_.size()));
    Append(entry->second);
}

namespace zone_step_fixtures_detail {

std::unique_ptr<CPlugTree> MovingTree(const MovingBodyShape& shape, CPlugMaterial* material)
{
    using physics_support::Ellipsoid;
    using physics_support::Sphere;
    using physics_support::Translation;
    using physicstest::Owned;
    std::vector<std::unique_ptr<CPlugTree>> children;
    for (u32 k = 0; k < shape.ellipsoidCount; ++k) {
        // Around the centre, at different heights, radii of their own.
        const float angle = static_cast<float>(k) * 0.7f;
        // Rows of three along x, with k / 3 in whole numbers choosing the row on z: k = 0 lands at
        // (-0.6, 0, -0.5), k = 4 at (0, 0, 0), k = 5 at (0.6, -0.1, 0).
        const GmVec3 at{0.6f * static_cast<float>(k % 3) - 0.6f, -0.1f * static_cast<float>(k % 2),
                        0.5f * static_cast<float>(k / 3) - 0.5f};
        const GmVec3 radii{0.25f + 0.03f * static_cast<float>(k), 0.2f + 0.01f * angle, 0.3f};
        std::unique_ptr<CPlugTree> node =
            physicstest::PlacedCollisionNode(Translation(at.x, at.y, at.z), Owned(Ellipsoid(radii)), material);
        // The node keeps its own placement and gains a parent with a further offset and no
        // surface.
        if (shape.nestLastEllipsoid && k + 1 == shape.ellipsoidCount) {
            std::vector<std::unique_ptr<CPlugTree>> inner;
            inner.push_back(std::move(node));
            node = physicstest::PlacedCollisionNode(Translation(0.1f, -0.05f, 0.0f), nullptr, nullptr,
                                                    std::move(inner));
        }
        children.push_back(std::move(node));
    }
    if (shape.withSphere) {
        children.push_back(
            physicstest::PlacedCollisionNode(Translation(0.0f, -0.15f, 0.0f), Owned(Sphere(0.22f)), material));
    }
    return physicstest::CollisionNode(nullptr, nullptr, std::move(children));
}

}  // namespace zone_step_fixtures_detail

// log_ takes its buffer from scene_, which works because scene_ is declared, and so constructed,
// before it.
ZoneStepScene::ZoneStepScene(const MovingBodyShape& shape)
    : material_(physicstest::OwnMaterial(EPlugSurfaceMaterialId_Asphalt)), log_(scene_.zone.CollisionBuffer())
{
    using physics_support::Translation;
    using physicstest::Owned;
    scene_.AddStaticBody(physicstest::SurfaceSolid(Owned(physics_support::RippledGrid(6, 6, 1.0f, 7))).Get(),
                         Translation(-3.0f, -0.1f, -3.0f));
    scene_.AddStaticBody(physicstest::SurfaceSolid(Owned(physics_support::FlatGrid(3, 3, 1.0f))).Get(),
                         Translation(-1.5f, -0.4f, 3.0f));
    scene_.AddStaticBody(
        physicstest::SurfaceSolid(Owned(physics_support::Box({}, {0.5f, 0.5f, 0.5f}))).Get(),
        Translation(1.2f, -0.3f, 0.4f));

    physicstest::BodySpec spec = physicstest::DefaultBodySpec();
    spec.solid = physicstest::SolidOwning(zone_step_fixtures_detail::MovingTree(shape, material_.Get()));
    spec.params.maxStepDistance = shape.maxStepDistance;
    spec.location = Translation(shape.start.x, shape.start.y, shape.start.z);
    spec.linearSpeed = shape.linearSpeed;
    spec.angularSpeed = shape.angularSpeed;
    body_ = &scene_.AddBody(spec);
    // Done before any step, so the cache is later certified against the tree with its moved box.
    if (shape.misplacedRootBox) {
        body_->corpus.CollisionTree()->SetTreeBounds({{0.0f, 40.0f, 0.0f}, {0.01f, 0.01f, 0.01f}});
    }
    scene_.zone.SetCollisionSubstepObserver(&log_);
}

ZoneStepScene::~ZoneStepScene()
{
    // Members die in reverse order, log_ before scene_, so without this the zone would still point
    // at a destroyed observer.
    scene_.zone.SetCollisionSubstepObserver(nullptr);
}

void ZoneStepScene::AddStaticBox(const GmVec3& at)
{
    scene_.AddStaticBody(
        physicstest::SurfaceSolid(physicstest::Owned(physics_support::Box({}, {0.3f, 0.3f, 0.3f}))).Get(),
        physics_support::Translation(at.x, at.y, at.z));
}

void ZoneStepScene::Step(ZoneStepPath path)
{
    const bool cached =
        path == ZoneStepPath::OptimizedCpuCached || path == ZoneStepPath::OptimizedCpuNativeBinary32Cached;
    // Built on the first cached step, so it covers static bodies added up to then; Step does not
    // renew it for later ones. The rebuild comes before the certification, which also takes the
    // moving body's tree.
    if (cached && cache_ == nullptr) {
        cache_ = std::make_unique<OptimizedCpuStaticSurfaceTransformCache>();
        cache_->TryRebuild(scene_.collisionZone);
        cache_->CertifyForAdvance(scene_.collisionZone, body_->corpus.CollisionTree());
    }
    switch (path) {
    case ZoneStepPath::Reference:
        scene_.zone.PhysicsStep2();
        break;
    case ZoneStepPath::OptimizedCpu:
        PhysicsStep2OptimizedCpu(scene_.zone);
        break;
    case ZoneStepPath::OptimizedCpuCached:
        PhysicsStep2OptimizedCpuCached(scene_.zone, *cache_);
        break;
    case ZoneStepPath::OptimizedCpuNativeBinary32: {
        // Lives to the end of the case block, so it spans the whole step but not the logging
        // below.
        const Binary32::NativeSqrtScope nativeSqrt;
        PhysicsStep2OptimizedCpuNativeBinary32(scene_.zone, forces_);
        break;
    }
    case ZoneStepPath::OptimizedCpuNativeBinary32Cached: {
        const Binary32::NativeSqrtScope nativeSqrt;
        PhysicsStep2OptimizedCpuNativeBinary32Cached(scene_.zone, *cache_, forces_);
        break;
    }
    }
    log_.AppendState(body_->dyna);
    log_.AppendContacts(scene_.zone.CollisionBuffer());
}

}  // namespace optimized_cpu_test
