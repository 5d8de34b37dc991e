#pragma once

#include "engine/core/Types.h"
#include "support/static_solid/SolidNodeWriters.h"
#include "support/static_solid/StaticSolidFileWriter.h"
#include "support/static_solid/SurfaceNodeWriters.h"
#include "support/static_solid/TreeNodeWriters.h"
#include "support/static_solid/VisualNodeWriters.h"

#include <optional>
#include <string>
#include <vector>

namespace solidtest {

// What a tree shows: indexed triangles whose vertices carry normals and
// colours, drawn with a material of its own (only its surface material id).
struct TreeVisual {
    std::vector<VisualVertex> vertices;
    std::vector<u16> indices;
    u8 surfaceMaterialId = 0;
};

// One collision-enabled tree of a solid file: an optional name, location,
// collision shape and visual, and its children.
struct SolidTree {
    std::string name;
    std::optional<ArchiveLocation> location;
    std::optional<GeometryShape> shape;
    // The surface material of the shape's only material slot.
    u16 surfaceMaterialId = 0;
    std::optional<TreeVisual> visual;
    std::vector<SolidTree> children;
};

// A solid (class 0x09005000) whose root tree is root, every node stored
// inline where it is first referenced.
StaticSolidFile SolidFileOfTrees(const SolidTree& root);
// The same with the solid's mass properties stored before its tree.
StaticSolidFile SolidFileOfTrees(const SolidTree& root, const SolidParameters& parameters);

// A solid whose root tree holds a chain of `depth` trees, each the only
// child of the one before (the chain's first tree is the root). Written
// without recursion, so any depth can be built.
StaticSolidFile NestedTreesFile(u32 depth);

// An identity rotation with this translation.
ArchiveLocation TranslationLocation(float x, float y, float z);

// A flat square of two upward triangles at height y, centred on (x, z),
// with its stored planes.
MeshArrays FlatSquareMesh(float centerX, float centerZ, float halfSize, float y);

// A flat circular sector at height y: a fan of upward triangles from the
// centre (x, z) to segments + 1 points of the arc of this radius, from
// firstAngle to lastAngle (radians, from the x axis towards the z axis).
// The arc's points come from the library's binary32 sine and cosine, so the
// mesh is the same on every machine.
MeshArrays FlatSectorMesh(float centerX, float centerZ, float radius, float y, float firstAngle, float lastAngle,
                          u32 segments);

// The visual of a mesh: its vertices and triangles, every vertex with the
// normal of its triangles' plane and the colour.
TreeVisual VisualOfMesh(const MeshArrays& mesh, u32 colour, u8 surfaceMaterialId);

// A shape of its kind whose six leading values are the box (centre, then
// half extents) the shape fills.
GeometryShape BoundedShape(u32 kind, std::array<float, 3> center, std::array<float, 3> halfExtents,
                           u16 localMaterial = 0);

}  // namespace solidtest
