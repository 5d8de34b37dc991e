/*
 * Copies a mesh into the batch's vertex layout and fills in the attributes it lacks. The steps
 * build on each other: texture coordinates come from positions, normals from positions and
 * triangles, and tangents from the finished normals, so tangents must come last.
 */
#include "viewer/batches/MeshPreparation.h"

#include "viewer/batches/StaticVertexMath.h"

namespace quenwick::viewer::mesh_preparation {

namespace math = static_vertex_math;

namespace mesh_preparation_detail {

math::Vec3 Vec(const vantorel::Vector3& v)
{
    return {v.x, v.y, v.z};
}

}  // namespace mesh_preparation_detail

using mesh_preparation_detail::Vec;

std::vector<StaticVisualVertex> PrepareMesh(const vantorel::experimental::PhysicsSandboxRenderMesh& mesh)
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
            // Projects straight down at one texture repeat per ten units: x = 25 and z = -5 give
            // (2.5, -0.5). Height plays no part.
            vertex.uv0 = {vertex.position[0] * 0.1f, vertex.position[2] * 0.1f};
        }
        vertices.push_back(vertex);
    }
    if (!mesh.hasNormals) {
        for (StaticVisualVertex& vertex : vertices) {
            // The normals serve as running sums below, so whatever the mesh held must be cleared
            // first.
            vertex.normal = {0.0f, 0.0f, 0.0f};
        }
        // Unnormalised face normals, so that larger triangles weigh more.
        for (std::size_t k = 2; k < mesh.indices.size(); k += 3) {
            const std::uint32_t i0 = mesh.indices[k - 2];
            const std::uint32_t i1 = mesh.indices[k - 1];
            const std::uint32_t i2 = mesh.indices[k];
            // A triangle with an index out of range adds nothing; the others still count.
            if (i0 >= vertices.size() || i1 >= vertices.size() || i2 >= vertices.size()) {
                continue;
            }
            const math::Vec3& p0 = vertices[i0].position;
            // The cross product is twice the triangle's area in length, and its direction follows
            // the index order.
            const math::Vec3 face =
                math::Cross(math::Subtract(vertices[i1].position, p0), math::Subtract(vertices[i2].position, p0));
            for (const std::uint32_t i : {i0, i1, i2}) {
                vertices[i].normal = math::Add(vertices[i].normal, face);
            }
        }
        for (StaticVisualVertex& vertex : vertices) {
            // A vertex that no valid triangle uses arrives here with a zero sum.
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

}  // namespace quenwick::viewer::mesh_preparation
