/*
 * Builds the parts of hand-made render scenes for tests, and turns the raw bytes of finished
 * batches back into typed arrays that can be compared. Instances name their mesh and material by
 * index, so a test has to push those into the scene at the matching positions. The functions share
 * no state, and each returns a fresh value that the caller may change.
 */
#include "RenderSceneFixtures.h"

#include <algorithm>
#include <cstring>

namespace quenwick::test::render_scene {

PhysicsSandboxRenderMesh TriangleMesh(const std::vector<std::array<Point, 3>>& triangles)
{
    PhysicsSandboxRenderMesh mesh;
    mesh.hasNormals = true;
    mesh.hasTangents = true;
    mesh.hasUv0 = true;
    for (const auto& triangle : triangles) {
        for (const Point& p : triangle) {
            vantorel::experimental::PhysicsSandboxRenderVertex vertex;
            vertex.position = {p[0], p[1], p[2]};
            vertex.normal = {0.0f, 1.0f, 0.0f};
            vertex.tangent = {1.0f, 0.0f, 0.0f, 1.0f};
            vertex.color = {1.0f, 1.0f, 1.0f, 1.0f};
            vertex.uv0 = {0.25f, 0.75f};
            // Taken before the push, so the size is the new vertex's own index. Corners are not
            // shared: two triangles give six vertices and the indices 0 to 5.
            mesh.indices.push_back(static_cast<std::uint32_t>(mesh.vertices.size()));
            mesh.vertices.push_back(vertex);
        }
    }
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const auto& p = mesh.vertices[i].position;
        // Starting from the first vertex keeps the origin out of a box that does not hold it. An
        // empty mesh keeps its default bounds.
        if (i == 0) {
            mesh.boundsMin = mesh.boundsMax = p;
        }
        mesh.boundsMin = {std::min(mesh.boundsMin.x, p.x), std::min(mesh.boundsMin.y, p.y),
                          std::min(mesh.boundsMin.z, p.z)};
        mesh.boundsMax = {std::max(mesh.boundsMax.x, p.x), std::max(mesh.boundsMax.y, p.y),
                          std::max(mesh.boundsMax.z, p.z)};
    }
    return mesh;
}

PhysicsSandboxRenderMesh SquareMesh(float x0, float z0, float x1, float z1, float y)
{
    // With x0 < x1 and z0 < z1, both triangles wind so that their cross product points to +y,
    // matching the authored normals.
    return TriangleMesh({{{{x0, y, z0}, {x0, y, z1}, {x1, y, z1}}}, {{{x0, y, z0}, {x1, y, z1}, {x1, y, z0}}}});
}

PhysicsSandboxRenderMaterial Material(std::uint8_t surfaceMaterialId, std::string sourcePath)
{
    PhysicsSandboxRenderMaterial material;
    material.surfaceMaterialId = surfaceMaterialId;
    material.sourcePath = std::move(sourcePath);
    return material;
}

PhysicsSandboxRenderInstance Instance(std::uint32_t mesh, std::uint32_t material, Purpose purpose,
                                      std::string blockName, Point translation)
{
    PhysicsSandboxRenderInstance instance;
    instance.meshIndex = mesh;
    instance.materialIndex = material;
    instance.purpose = purpose;
    instance.provenance.blockName = std::move(blockName);
    instance.worldTransform.translation = {translation[0], translation[1], translation[2]};
    return instance;
}

std::vector<StaticVisualVertex> Vertices(const StaticVisualBatch& batch)
{
    std::vector<StaticVisualVertex> vertices(static_cast<std::size_t>(batch.vertexData.size())
                                             / sizeof(StaticVisualVertex));
    // An empty vector may hand out a null pointer, which memcpy must not be given.
    if (!vertices.empty()) {
        std::memcpy(vertices.data(), batch.vertexData.constData(), vertices.size() * sizeof(StaticVisualVertex));
    }
    return vertices;
}

std::vector<std::uint32_t> Indices(const StaticVisualBatch& batch)
{
    std::vector<std::uint32_t> indices(static_cast<std::size_t>(batch.indexData.size()) / 4);
    if (!indices.empty()) {
        std::memcpy(indices.data(), batch.indexData.constData(), indices.size() * 4);
    }
    return indices;
}

}  // namespace quenwick::test::render_scene
