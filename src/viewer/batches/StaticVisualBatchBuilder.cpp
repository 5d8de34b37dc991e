/*
 * Gathers the instances of a render scene into batches of world-space vertices, one batch per key
 * of material class, purpose, vertex colors and default visibility. Each instance passes through
 * BatchBuild::Add, which filters it, finds its key's accumulator and sends the geometry either to
 * ground tiling or to AppendGeneral. Finish then turns the accumulators into the result and moves
 * it out, so it is called once, after the last Add. The build holds the scene by reference, so the
 * scene must outlive it and stay unchanged meanwhile.
 */
#include "viewer/batches/StaticVisualBatch.h"

#include "viewer/batches/BatchAccumulator.h"
#include "viewer/batches/GroundTiling.h"
#include "viewer/batches/InstanceRules.h"
#include "viewer/batches/MeshPreparation.h"
#include "viewer/batches/StaticVertexMath.h"
#include "viewer/materials/MaterialClassifier.h"
#include "viewer/materials/MaterialClasses.h"

#include <algorithm>
#include <bit>
#include <map>
#include <optional>
#include <set>

namespace quenwick::viewer {

namespace static_visual_batch_detail {

namespace math = static_vertex_math;
using namespace instance_rules;
using batch_accumulation::BatchAccumulator;
using batch_accumulation::CellMap;
using vantorel::experimental::PhysicsSandboxRenderInstance;
using vantorel::experimental::PhysicsSandboxRenderLayer;
using vantorel::experimental::PhysicsSandboxRenderMaterial;
using vantorel::experimental::PhysicsSandboxRenderMesh;
using Purpose = vantorel::experimental::PhysicsSandboxScenePurpose;

static_assert(std::endian::native == std::endian::little, "batch buffers are copied as little-endian records");

// Transforms the instance's vertices into the batch, with world-projected
// texture coordinates for the classes that tile their textures.
void AppendGeneral(const std::vector<StaticVisualVertex>& prepared, const std::vector<std::uint32_t>& indices,
                   const math::WorldTransform& transform, float scale, BatchAccumulator& batch)
{
    batch.ReserveFor(prepared.size());
    // Read before the loop, because the batch may already hold other instances and the mesh's
    // indices count from its own first vertex. With 100 vertices already there, mesh index 2
    // becomes 102.
    const auto base = static_cast<std::uint32_t>(batch.VertexCount());
    for (const StaticVisualVertex& source : prepared) {
        StaticVisualVertex vertex = math::transformStaticVertex(source, transform);
        math::Vec3 reference = vertex.tangent;
        // Without a positive scale the mesh's own uv0 and its transformed tangent are used.
        if (scale > 0.0f) {
            // The plane is chosen for each vertex from its world normal. With a normal along Y and
            // a scale of 0.25, the position (8, 0, 4) gets uv0 (2, 1).
            const math::Axis axis = math::DominantAxis(vertex.normal);
            const math::Projection projection = math::Project(axis, vertex.position);
            vertex.uv0 = {projection.u * scale, projection.v * scale};
            // The tangent has to follow the direction in which the new U grows, the same one
            // UDirection gives for the axis.
            reference = axis == math::Axis::X ? math::Vec3{0.0f, 0.0f, 1.0f} : math::Vec3{1.0f, 0.0f, 0.0f};
        }
        vertex.tangent = math::TangentFromReference(reference, vertex.normal);
        batch.AppendVertex(vertex);
    }
    for (const std::uint32_t index : indices) {
        batch.AppendIndex(base + index);
    }
    batch.CountInstance();
}

// Grows a box point by point. The flag lets the first point replace the zero corners, which would
// otherwise pull the origin into the box; without points both corners stay zero.
class BoundsUnion {
public:
    void Add(const math::Vec3& point)
    {
        for (std::size_t axis = 0; axis < 3; ++axis) {
            min_[axis] = empty_ ? point[axis] : std::min(min_[axis], point[axis]);
            max_[axis] = empty_ ? point[axis] : std::max(max_[axis], point[axis]);
        }
        empty_ = false;
    }
    const std::array<float, 3>& Min() const { return min_; }
    const std::array<float, 3>& Max() const { return max_; }

private:
    bool empty_ = true;
    std::array<float, 3> min_{};
    std::array<float, 3> max_{};
};

// Transforms all eight corners of the mesh's local box, since under a rotation any of them can
// become an extreme. The outcome encloses the transformed box, which may be larger than the mesh
// itself.
void AddWorldBox(const PhysicsSandboxRenderMesh& mesh, const math::WorldTransform& transform, BoundsUnion& bounds)
{
    for (std::uint32_t corner = 0; corner < 8; ++corner) {
        // Bits 0, 1 and 2 of the corner number choose the maximum in x, y and z: corner 5 is (max,
        // min, max).
        const math::Vec3 local{(corner & 1u) != 0 ? mesh.boundsMax.x : mesh.boundsMin.x,
                               (corner & 2u) != 0 ? mesh.boundsMax.y : mesh.boundsMin.y,
                               (corner & 4u) != 0 ? mesh.boundsMax.z : mesh.boundsMin.z};
        bounds.Add(math::TransformPoint(transform, local));
    }
}

// One build: every key's accumulator, the instances placed so far, each
// mesh's prepared vertices and each clip batch's stored ground pieces.
class BatchBuild {
public:
    // The mesh slots are all created here and the vector never grows, so a reference returned by
    // Prepared stays valid while other meshes are prepared.
    BatchBuild(const vantorel::experimental::PhysicsSandboxRenderScene& scene, std::uint64_t vertexLimit)
        : scene_(scene), vertexLimit_(vertexLimit), placed_(&instanceTransformLess), prepared_(scene.meshes.size())
    {
        result_.meshCount = scene.meshes.size();
    }

    void Add(const PhysicsSandboxRenderInstance& instance)
    {
        if (!instance.visible || instance.lodLevel != 0) {
            return;
        }
        // Must come before the meshes and materials are indexed. Hidden instances and other detail
        // levels have already left, so their bad references are not counted.
        if (instance.meshIndex >= scene_.meshes.size() || instance.materialIndex >= scene_.materials.size()) {
            ++result_.invalidReferenceCount;
            return;
        }
        if (instance.renderLayer == PhysicsSandboxRenderLayer::Background) {
            return;
        }
        // The first of several equal instances is kept and the later ones are only counted. The
        // key is stored before the flat grid test, so a repeat of a grid that is dropped below
        // still counts as a duplicate.
        if (!placed_.insert(KeyOf(instance)).second) {
            ++result_.duplicateInstanceCount;
            return;
        }
        const PhysicsSandboxRenderMesh& mesh = scene_.meshes[instance.meshIndex];
        const PhysicsSandboxRenderMaterial& material = scene_.materials[instance.materialIndex];
        if (IsFlatQuadGrid(mesh, material, instance)) {
            return;
        }
        const MaterialClassObject object{instance.provenance.blockName, instance.provenance.descriptorPath,
                                         instance.provenance.sceneObjectId, IsGroundLike(mesh, instance)};
        const std::int32_t materialClass = classifyMaterial(material, object);
        const float scale = materialClassInfo(materialClass).textureProjectionScale;
        const std::uint8_t defaultVisible = DefaultVisible(instance);
        const StaticVisualBatchKey key{materialClass, static_cast<std::uint8_t>(instance.purpose),
                                       static_cast<std::uint8_t>(mesh.hasVertexColors ? 1 : 0), defaultVisible};
        const std::vector<StaticVisualVertex>& vertices = Prepared(instance.meshIndex);
        // Makes an accumulator only when the key is new. References into the map stay valid when
        // other keys are added.
        BatchAccumulator& batch = batches_.try_emplace(key, vertexLimit_).first->second;
        const math::WorldTransform transform = math::ToWorldTransform(instance.worldTransform);

        // Dirt and grass are cut into cells only for the purposes tested below; with any other
        // purpose they are appended like other materials.
        const bool ground = materialClass == DirtMaterialClass || materialClass == GrassMaterialClass;
        if (ground
            && (instance.purpose == Purpose::PlacedBlock || instance.purpose == Purpose::Terrain
                || instance.purpose == Purpose::Generated)) {
            ground_tiling::TileGroundInstance(vertices, mesh.indices, transform, scale, batch, nullptr);
        } else if (ground && instance.purpose == Purpose::Clip) {
            // Clip ground gets a cell map that lasts for the whole build and is shared by all
            // instances of the same key. The other ground passes null and shares nothing between
            // instances.
            ground_tiling::TileGroundInstance(vertices, mesh.indices, transform, scale, batch, &clipCells_[key]);
        } else {
            AppendGeneral(vertices, mesh.indices, transform, scale, batch);
        }

        // The counts and the bounds leave out instances that are not visible by default, though
        // their geometry is batched. Triangles are taken from the mesh, so 36 indices add 12
        // however the tiling cut them.
        if (defaultVisible == 1) {
            ++result_.visibleInstanceCount;
            result_.visibleTriangleCount += mesh.indices.size() / 3;
            AddWorldBox(mesh, transform, bounds_);
        }
    }

    StaticVisualBuildResult Finish()
    {
        // The map is walked in key order, which gives the batches their order. An accumulator
        // exists before any geometry reaches it, so it can end without indices and then yields no
        // batch.
        for (const auto& [key, batch] : batches_) {
            if (batch.HasIndices()) {
                result_.batches.push_back(batch.Finish(key));
            }
        }
        result_.boundsMin = bounds_.Min();
        result_.boundsMax = bounds_.Max();
        return std::move(result_);
    }

private:
    // Each mesh is prepared once, for all its instances.
    const std::vector<StaticVisualVertex>& Prepared(std::uint32_t meshIndex)
    {
        // The optional tells a mesh not yet prepared from one whose preparation gave no vertices,
        // so the latter is not prepared again.
        std::optional<std::vector<StaticVisualVertex>>& vertices = prepared_[meshIndex];
        if (!vertices) {
            vertices = mesh_preparation::PrepareMesh(scene_.meshes[meshIndex]);
        }
        return *vertices;
    }

    const vantorel::experimental::PhysicsSandboxRenderScene& scene_;
    std::uint64_t vertexLimit_;
    StaticVisualBuildResult result_;
    std::map<StaticVisualBatchKey, BatchAccumulator> batches_;
    // The comparator is a function pointer, so the constructor has to pass it in; a default-made
    // set would hold a null one.
    std::set<InstanceKey, decltype(&instanceTransformLess)> placed_;
    std::vector<std::optional<std::vector<StaticVisualVertex>>> prepared_;
    std::map<StaticVisualBatchKey, CellMap> clipCells_;
    BoundsUnion bounds_;
};

}  // namespace static_visual_batch_detail

StaticVisualBuildResult buildStaticVisualBatches(const vantorel::experimental::PhysicsSandboxRenderScene& scene,
                                                 std::uint64_t vertexLimit)
{
    // When a batch passes the limit the exception leaves through Add, and the partly filled build
    // is discarded with no result.
    static_visual_batch_detail::BatchBuild build(scene, vertexLimit);
    for (const auto& instance : scene.instances) {
        build.Add(instance);
    }
    return build.Finish();
}

}  // namespace quenwick::viewer
