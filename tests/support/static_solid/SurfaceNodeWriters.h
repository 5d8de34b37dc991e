#pragma once

#include "engine/core/Types.h"
#include "support/static_solid/StaticSolidNodeRefs.h"

#include <array>
#include <optional>
#include <vector>

namespace solidtest {

inline constexpr u32 SurfaceClass = 0x0900C000u;
inline constexpr u32 SurfaceGeometryClass = 0x0900F000u;

// One entry of a surface's material table: a material node, or a surface
// material id stored in place.
struct SurfaceMaterialEntry {
    std::optional<NodeRefWriter> material;
    u16 surfaceMaterialId = 0;
};

// Chunk 0x0900C000: the geometry and the material table.
void WriteSurface(StaticSolidFileWriter& writer, const NodeRefWriter& geometry,
                  const std::vector<SurfaceMaterialEntry>& materials);

struct MeshTriangle {
    std::array<float, 3> normal{};
    float planeDistance = 0.0f;
    std::array<u32, 3> vertices{};
    u16 localMaterial = 0;
};

struct MeshOctreeCell {
    u32 subtreeEntryCount = 1;
    std::array<float, 3> center{};
    std::array<float, 3> halfExtents{};
    // Negative for an inner cell.
    s32 triangle = -1;
};

struct MeshArrays {
    std::vector<std::array<float, 3>> vertices;
    std::vector<MeshTriangle> triangles;
    std::vector<MeshOctreeCell> cells;
};

// Shape kinds as archives number them.
inline constexpr u32 SphereShape = 0;
inline constexpr u32 EllipsoidShape = 1;
inline constexpr u32 BoxShape = 6;
inline constexpr u32 MeshShape = 7;

struct GeometryShape {
    u32 kind = MeshShape;
    u16 localMaterial = 0;
    // The difference of the first and the fourth enters the cipher.
    std::array<float, 6> leadingValues{};
    // The mesh kind's arrays; the other kinds write zeros for their parameters.
    MeshArrays mesh;
};

// Chunk 0x0900F004 of a surface geometry: one shape.
void WriteGeometryShape(StaticSolidFileWriter& writer, const GeometryShape& shape);
// The bytes of a mesh's three arrays with their versions, as chunk 0x0900F004 stores them.
void WriteMeshArrays(gbxtest::ChunkWriter& body, const MeshArrays& mesh);

// A geometry node with one shape, stored inline.
NodeRefWriter InlineGeometry(u32 index, const GeometryShape& shape);

}  // namespace solidtest
