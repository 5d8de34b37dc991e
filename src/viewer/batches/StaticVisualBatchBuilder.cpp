#include "viewer/batches/StaticVisualBatch.h"

#include "viewer/batches/BatchAccumulator.h"
#include "viewer/batches/GroundTiling.h"
#include "viewer/batches/StaticVertexMath.h"
#include "viewer/materials/MaterialClassifier.h"
#include "viewer/materials/MaterialClasses.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace quenwick::viewer {

namespace static_visual_batch_detail {

namespace math = static_vertex_math;
using batch_accumulation::BatchAccumulator;
using batch_accumulation::CellMap;
using vantorel::experimental::PhysicsSandboxRenderInstance;
using vantorel::experimental::PhysicsSandboxRenderLayer;
using vantorel::experimental::PhysicsSandboxRenderMaterial;
using vantorel::experimental::PhysicsSandboxRenderMesh;
using Purpose = vantorel::experimental::PhysicsSandboxScenePurpose;

static_assert(std::endian::native == std::endian::little, "batch buffers are copied as little-endian records");

math::Vec3 Vec(const vantorel::Vector3& v)
{
    return {v.x, v.y, v.z};
}

// (mesh, material, purpose, translation, the three basis vectors): an
// instance placed twice is drawn once.
struct InstanceKey {
    std::uint32_t meshIndex = 0;
    std::uint32_t materialIndex = 0;
    std::uint32_t purpose = 0;
    std::array<float, 12> placement{};
};

bool instanceTransformLess(const InstanceKey& a, const InstanceKey& b)
{
    if (a.meshIndex != b.meshIndex) {
        return a.meshIndex < b.meshIndex;
    }
    if (a.materialIndex != b.materialIndex) {
        return a.materialIndex < b.materialIndex;
    }
    if (a.purpose != b.purpose) {
        return a.purpose < b.purpose;
    }
    return std::lexicographical_compare(a.placement.begin(), a.placement.end(), b.placement.begin(),
                                        b.placement.end());
}

InstanceKey KeyOf(const PhysicsSandboxRenderInstance& instance)
{
    const auto& t = instance.worldTransform;
    return {instance.meshIndex,
            instance.materialIndex,
            static_cast<std::uint32_t>(instance.purpose),
            {t.translation.x, t.translation.y, t.translation.z, t.basisX.x, t.basisX.y, t.basisX.z, t.basisY.x,
             t.basisY.y, t.basisY.z, t.basisZ.x, t.basisZ.y, t.basisZ.z}};
}

bool IsPlacedOrClip(Purpose purpose)
{
    return purpose == Purpose::PlacedBlock || purpose == Purpose::Clip;
}

// At least 95 per cent of the vertices face up or down.
bool MostlyHorizontal(const PhysicsSandboxRenderMesh& mesh)
{
    const auto horizontal = std::count_if(mesh.vertices.begin(), mesh.vertices.end(),
                                          [](const auto& vertex) { return std::fabs(vertex.normal.y) >= 0.9f; });
    return static_cast<std::uint64_t>(horizontal) * 100 >= 95 * static_cast<std::uint64_t>(mesh.vertices.size());
}

bool FlatEnough(const PhysicsSandboxRenderMesh& mesh)
{
    return mesh.boundsMax.y - mesh.boundsMin.y <= 1.0f;
}

// Ground made of separate flat quads; it is left out of the batches.
bool IsFlatQuadGrid(const PhysicsSandboxRenderMesh& mesh, const PhysicsSandboxRenderMaterial& material,
                    const PhysicsSandboxRenderInstance& instance)
{
    const std::uint8_t s = material.surfaceMaterialId;
    const std::uint64_t triangles = mesh.indices.size() / 3;
    return mesh.hasNormals && !mesh.vertices.empty() && !instance.provenance.blockName.empty()
        && IsPlacedOrClip(instance.purpose) && (s == 0 || s == 2 || s == 20 || s == 25) && mesh.vertices.size() >= 64
        && mesh.indices.size() % 3 == 0 && FlatEnough(mesh)
        && std::max(mesh.boundsMax.x - mesh.boundsMin.x, mesh.boundsMax.z - mesh.boundsMin.z) >= 16.0f
        && MostlyHorizontal(mesh) && triangles * 2 == mesh.vertices.size();
}

bool IsGroundLike(const PhysicsSandboxRenderMesh& mesh, const PhysicsSandboxRenderInstance& instance)
{
    return mesh.hasNormals && mesh.hasUv0 && !mesh.vertices.empty() && !instance.provenance.blockName.empty()
        && IsPlacedOrClip(instance.purpose) && FlatEnough(mesh) && mesh.boundsMax.x - mesh.boundsMin.x >= 16.0f
        && mesh.boundsMax.z - mesh.boundsMin.z >= 16.0f && MostlyHorizontal(mesh);
}

std::uint8_t DefaultVisible(const PhysicsSandboxRenderInstance& instance)
{
    switch (instance.purpose) {
    case Purpose::Environment:
    case Purpose::PlacedBlock:
    case Purpose::SubMobil:
    case Purpose::Pylon:
    case Purpose::Decoration:
    case Purpose::Terrain:
    case Purpose::Generated:
        return 1;
    case Purpose::Clip:
        return instance.provenance.blockName == "VudirizGrassClip" ? 1 : 0;
    default:
        return 0;
    }
}

// Every vertex gets texture coordinates, a normal and a tangent.
std::vector<StaticVisualVertex> PrepareMesh(const PhysicsSandboxRenderMesh& mesh)
{
    std::vector<StaticVisualVertex> vertices;
    vertices.reserve(mesh.vertices.size());
    for (const auto& source : mesh.vertices) {
        StaticVisualVertex vertex;
        vertex.position = Vec(source.position);
        vertex.normal = Vec(source.normal);
        vertex.tangent = {source.tangent[0], source.tangent[1], source.tangent[2]};
        vertex.uv0 = source.uv0;
        vertex.uv1 = source.uv1;
        vertex.color = source.color;
        if (!mesh.hasUv0) {
            vertex.uv0 = {vertex.position[0] * 0.1f, vertex.position[2] * 0.1f};
        }
        vertices.push_back(vertex);
    }
    if (!mesh.hasNormals) {
        for (StaticVisualVertex& vertex : vertices) {
            vertex.normal = {0.0f, 0.0f, 0.0f};
        }
        // Unnormalised face normals, so that larger triangles weigh more.
        for (std::size_t k = 2; k < mesh.indices.size(); k += 3) {
            const std::uint32_t i0 = mesh.indices[k - 2];
            const std::uint32_t i1 = mesh.indices[k - 1];
            const std::uint32_t i2 = mesh.indices[k];
            if (i0 >= vertices.size() || i1 >= vertices.size() || i2 >= vertices.size()) {
                continue;
            }
            const math::Vec3& p0 = vertices[i0].position;
            const math::Vec3 face =
                math::Cross(math::Subtract(vertices[i1].position, p0), math::Subtract(vertices[i2].position, p0));
            for (const std::uint32_t i : {i0, i1, i2}) {
                vertices[i].normal = math::Add(vertices[i].normal, face);
            }
        }
        for (StaticVisualVertex& vertex : vertices) {
            vertex.normal = math::SafeNormalizeNormal(vertex.normal);
        }
    }
    if (!mesh.hasTangents) {
        for (StaticVisualVertex& vertex : vertices) {
            vertex.tangent = math::TangentFromNormal(vertex.normal);
        }
    }
    return vertices;
}

// Transforms the instance's vertices into the batch, with world-projected
// texture coordinates for the classes that tile their textures.
void AppendGeneral(const std::vector<StaticVisualVertex>& prepared, const std::vector<std::uint32_t>& indices,
                   const math::WorldTransform& transform, float scale, BatchAccumulator& batch)
{
    batch.ReserveFor(prepared.size());
    const auto base = static_cast<std::uint32_t>(batch.VertexCount());
    for (const StaticVisualVertex& source : prepared) {
        StaticVisualVertex vertex = math::transformStaticVertex(source, transform);
        math::Vec3 reference = vertex.tangent;
        if (scale > 0.0f) {
            const math::Axis axis = math::DominantAxis(vertex.normal);
            const math::Projection projection = math::Project(axis, vertex.position);
            vertex.uv0 = {projection.u * scale, projection.v * scale};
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

void AddWorldBox(const PhysicsSandboxRenderMesh& mesh, const math::WorldTransform& transform, BoundsUnion& bounds)
{
    for (std::uint32_t corner = 0; corner < 8; ++corner) {
        const math::Vec3 local{(corner & 1u) != 0 ? mesh.boundsMax.x : mesh.boundsMin.x,
                               (corner & 2u) != 0 ? mesh.boundsMax.y : mesh.boundsMin.y,
                               (corner & 4u) != 0 ? mesh.boundsMax.z : mesh.boundsMin.z};
        bounds.Add(math::TransformPoint(transform, local));
    }
}

}  // namespace static_visual_batch_detail

StaticVisualBuildResult buildStaticVisualBatches(const vantorel::experimental::PhysicsSandboxRenderScene& scene,
                                                 std::uint64_t vertexLimit)
{
    namespace d = static_visual_batch_detail;
    using Purpose = vantorel::experimental::PhysicsSandboxScenePurpose;
    StaticVisualBuildResult result;
    result.meshCount = scene.meshes.size();
    std::map<StaticVisualBatchKey, d::BatchAccumulator> batches;
    std::set<d::InstanceKey, decltype(&d::instanceTransformLess)> placed(&d::instanceTransformLess);
    std::vector<std::optional<std::vector<StaticVisualVertex>>> prepared(scene.meshes.size());
    std::map<StaticVisualBatchKey, d::CellMap> clipCells;
    d::BoundsUnion bounds;

    for (const auto& instance : scene.instances) {
        if (!instance.visible || instance.lodLevel != 0) {
            continue;
        }
        if (instance.meshIndex >= scene.meshes.size() || instance.materialIndex >= scene.materials.size()) {
            ++result.invalidReferenceCount;
            continue;
        }
        if (instance.renderLayer == vantorel::experimental::PhysicsSandboxRenderLayer::Background) {
            continue;
        }
        if (!placed.insert(d::KeyOf(instance)).second) {
            ++result.duplicateInstanceCount;
            continue;
        }
        const auto& mesh = scene.meshes[instance.meshIndex];
        const auto& material = scene.materials[instance.materialIndex];
        if (d::IsFlatQuadGrid(mesh, material, instance)) {
            continue;
        }
        const MaterialClassObject object{instance.provenance.blockName, instance.provenance.descriptorPath,
                                         instance.provenance.sceneObjectId, d::IsGroundLike(mesh, instance)};
        const std::int32_t materialClass = classifyMaterial(material, object);
        const float scale = materialClassInfo(materialClass).textureProjectionScale;
        const std::uint8_t defaultVisible = d::DefaultVisible(instance);
        const StaticVisualBatchKey key{materialClass, static_cast<std::uint8_t>(instance.purpose),
                                       static_cast<std::uint8_t>(mesh.hasVertexColors ? 1 : 0), defaultVisible};
        std::optional<std::vector<StaticVisualVertex>>& vertices = prepared[instance.meshIndex];
        if (!vertices) {
            vertices = d::PrepareMesh(mesh);
        }
        d::BatchAccumulator& batch = batches.try_emplace(key, vertexLimit).first->second;
        const d::math::WorldTransform transform = d::math::ToWorldTransform(instance.worldTransform);
        const bool ground = materialClass == DirtMaterialClass || materialClass == GrassMaterialClass;
        if (ground
            && (instance.purpose == Purpose::PlacedBlock || instance.purpose == Purpose::Terrain
                || instance.purpose == Purpose::Generated)) {
            ground_tiling::TileGroundInstance(*vertices, mesh.indices, transform, scale, batch, nullptr);
        } else if (ground && instance.purpose == Purpose::Clip) {
            ground_tiling::TileGroundInstance(*vertices, mesh.indices, transform, scale, batch, &clipCells[key]);
        } else {
            d::AppendGeneral(*vertices, mesh.indices, transform, scale, batch);
        }
        if (defaultVisible == 1) {
            ++result.visibleInstanceCount;
            result.visibleTriangleCount += mesh.indices.size() / 3;
            d::AddWorldBox(mesh, transform, bounds);
        }
    }

    for (const auto& [key, batch] : batches) {
        if (batch.HasIndices()) {
            result.batches.push_back(batch.Finish(key));
        }
    }
    result.boundsMin = bounds.Min();
    result.boundsMax = bounds.Max();
    return result;
}

}  // namespace quenwick::viewer
