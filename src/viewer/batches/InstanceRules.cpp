/*
 * Decides from purpose, bounds, normals and counts which instances are ground, which are shown at
 * first, and which share a placement. The functions keep no state and can be called in any order.
 * IsFlatQuadGrid and IsGroundLike share the helpers for purpose, flatness and facing, so a
 * threshold changed there shifts both, and one instance can satisfy both.
 */
#include "viewer/batches/InstanceRules.h"

#include <algorithm>
#include <cmath>

namespace quenwick::viewer::instance_rules {

namespace instance_rules_detail {

using vantorel::experimental::PhysicsSandboxRenderMesh;
using Purpose = vantorel::experimental::PhysicsSandboxScenePurpose;

bool IsPlacedOrClip(Purpose purpose)
{
    return purpose == Purpose::PlacedBlock || purpose == Purpose::Clip;
}

// At least 95 per cent of the vertices face up or down.
bool MostlyHorizontal(const PhysicsSandboxRenderMesh& mesh)
{
    const auto horizontal = std::count_if(mesh.vertices.begin(), mesh.vertices.end(),
                                          [](const auto& vertex) { return std::fabs(vertex.normal.y) >= 0.9f; });
    // Whole-number arithmetic avoids rounding: of 64 vertices, 61 pass (6100 against 6080) and 60
    // fail. An empty mesh would pass, so callers test for vertices first.
    return static_cast<std::uint64_t>(horizontal) * 100 >= 95 * static_cast<std::uint64_t>(mesh.vertices.size());
}

bool FlatEnough(const PhysicsSandboxRenderMesh& mesh)
{
    return mesh.boundsMax.y - mesh.boundsMin.y <= 1.0f;
}

}  // namespace instance_rules_detail

using vantorel::experimental::PhysicsSandboxRenderInstance;
using vantorel::experimental::PhysicsSandboxRenderMaterial;
using vantorel::experimental::PhysicsSandboxRenderMesh;
using Purpose = vantorel::experimental::PhysicsSandboxScenePurpose;
using instance_rules_detail::FlatEnough;
using instance_rules_detail::IsPlacedOrClip;
using instance_rules_detail::MostlyHorizontal;

// Compares mesh, material and purpose before the twelve floats. A consistent order needs floats
// that are not NaN.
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

// Copies the floats without rounding, so placements that differ in the last bit have different
// keys.
InstanceKey KeyOf(const PhysicsSandboxRenderInstance& instance)
{
    const auto& t = instance.worldTransform;
    return {instance.meshIndex,
            instance.materialIndex,
            static_cast<std::uint32_t>(instance.purpose),
            {t.translation.x, t.translation.y, t.translation.z, t.basisX.x, t.basisX.y, t.basisX.z, t.basisY.x,
             t.basisY.y, t.basisY.z, t.basisZ.x, t.basisZ.y, t.basisZ.z}};
}

// Recognises separate quads by their counts: four vertices and two triangles each, so vertices are
// twice the triangles. Sixteen quads give 64 vertices and 32 triangles and pass; a 9 by 9 grid
// with shared corners has 81 vertices and 128 triangles and fails. One long side is enough here.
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

// Both horizontal sides must reach 16, so a 20 by 4 strip is refused here though it meets the size
// test of IsFlatQuadGrid. Sizes are the mesh's own, without the instance's transform.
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
        // Clips stay hidden except for this one block name, matched exactly.
        return instance.provenance.blockName == "VudirizGrassClip" ? 1 : 0;
    default:
        return 0;
    }
}

}  // namespace quenwick::viewer::instance_rules
