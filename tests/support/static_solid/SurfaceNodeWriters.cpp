/*
 * Writes the surface and surface geometry chunks of a static-solid file. WriteSurface runs the
 * geometry's callable between its chunk id and the material table, so a geometry from
 * InlineGeometry is nested there as a complete node. WriteGeometryShape writes one shape and marks
 * the cipher feed on the way, and hands the mesh kind to WriteMeshArrays.
 */
#include "support/static_solid/SurfaceNodeWriters.h"

#include <bit>

namespace solidtest {

namespace surface_node_writers_detail {

constexpr u32 kMeshArrayVersion = 3;

// The sizes are one, three and six floats' worth. The mesh kind does not come here, and an unknown
// kind gets no parameter bytes.
u32 ShapeParameterBytes(u32 kind)
{
    switch (kind) {
    case SphereShape:
        return 4;
    case EllipsoidShape:
        return 12;
    case BoxShape:
        return 24;
    default:
        return 0;
    }
}

void WriteReals(gbxtest::ChunkWriter& body, const float* values, u32 count)
{
    for (u32 i = 0; i < count; ++i) {
        body.Real(values[i]);
    }
}

}  // namespace surface_node_writers_detail

void WriteSurface(StaticSolidFileWriter& writer, const NodeRefWriter& geometry,
                  const std::vector<SurfaceMaterialEntry>& materials)
{
    writer.Body().U32(SurfaceClass);
    geometry(writer);
    writer.Body().U32(static_cast<u32>(materials.size()));
    for (const SurfaceMaterialEntry& entry : materials) {
        // The leading word tells the two forms apart: 1 is followed by a node reference, 0 by a
        // 16-bit id.
        if (entry.material) {
            writer.Body().U32(1);
            (*entry.material)(writer);
        } else {
            writer.Body().U32(0).U16(entry.surfaceMaterialId);
        }
    }
}

void WriteMeshArrays(gbxtest::ChunkWriter& body, const MeshArrays& mesh)
{
    body.U32(surface_node_writers_detail::kMeshArrayVersion).U32(static_cast<u32>(mesh.vertices.size()));
    for (const std::array<float, 3>& vertex : mesh.vertices) {
        surface_node_writers_detail::WriteReals(body, vertex.data(), 3);
    }
    body.U32(static_cast<u32>(mesh.triangles.size()));
    for (const MeshTriangle& triangle : mesh.triangles) {
        surface_node_writers_detail::WriteReals(body, triangle.normal.data(), 3);
        body.Real(triangle.planeDistance);
        body.U32(triangle.vertices[0]).U32(triangle.vertices[1]).U32(triangle.vertices[2]);
        // The closing zero brings a triangle to 32 bytes: 12 for the normal, 4 for the distance,
        // 12 for the indices and 4 for these two halves.
        body.U16(triangle.localMaterial).U16(0);
    }
    // The cells carry a version of their own, ahead of their count.
    body.U32(surface_node_writers_detail::kMeshArrayVersion).U32(static_cast<u32>(mesh.cells.size()));
    for (const MeshOctreeCell& cell : mesh.cells) {
        body.U32(cell.subtreeEntryCount);
        surface_node_writers_detail::WriteReals(body, cell.center.data(), 3);
        surface_node_writers_detail::WriteReals(body, cell.halfExtents.data(), 3);
        // An inner cell's -1 is stored as 0xFFFFFFFF.
        body.U32(static_cast<u32>(cell.triangle));
    }
}

void WriteGeometryShape(StaticSolidFileWriter& writer, const GeometryShape& shape)
{
    gbxtest::ChunkWriter& body = writer.Body();
    body.U32(SurfaceGeometryClass + 0x04).Id("Geometry");
    surface_node_writers_detail::WriteReals(body, shape.leadingValues.data(), 6);
    const float difference = shape.leadingValues[0] - shape.leadingValues[3];
    // Marked after the six values and before the kind, since the feed belongs to that point of the
    // stream. The bits of the float are fed, not a rounded number: 1.5 and 0.5 give 1.0, which is
    // 0x3F800000.
    body.MarkFeed(std::bit_cast<u32>(difference));
    body.U32(shape.kind);
    if (shape.kind == MeshShape) {
        WriteMeshArrays(body, shape.mesh);
    } else {
        for (u32 i = 0; i < surface_node_writers_detail::ShapeParameterBytes(shape.kind); ++i) {
            body.U8(0);
        }
    }
    body.U16(shape.localMaterial);
}

NodeRefWriter InlineGeometry(u32 index, const GeometryShape& shape)
{
    // The shape is captured by value, so the caller's may be gone when the reference is written.
    return InlineNodeRef(index, SurfaceGeometryClass,
                         [shape](StaticSolidFileWriter& writer) { WriteGeometryShape(writer, shape); });
}

}  // namespace solidtest
