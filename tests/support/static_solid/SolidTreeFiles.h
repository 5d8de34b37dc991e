#pragma once

#include "engine/core/Types.h"
#include "support/static_solid/StaticSolidFileWriter.h"
#include "support/static_solid/SurfaceNodeWriters.h"
#include "support/static_solid/TreeNodeWriters.h"

#include <optional>
#include <string>
#include <vector>

namespace solidtest {

// One collision-enabled tree of a solid file: an optional name, location
// and collision shape, and its children.
struct SolidTree {
    std::string name;
    std::optional<ArchiveLocation> location;
    std::optional<GeometryShape> shape;
    // The surface material of the shape's only material slot.
    u16 surfaceMaterialId = 0;
    std::vector<SolidTree> children;
};

// A solid (class 0x09005000) whose root tree is root, every node stored
// inline where it is first referenced.
StaticSolidFile SolidFileOfTrees(const SolidTree& root);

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

// A shape of its kind whose six leading values are the box (centre, then
// half extents) the shape fills.
GeometryShape BoundedShape(u32 kind, std::array<float, 3> center, std::array<float, 3> halfExtents,
                           u16 localMaterial = 0);

}  // namespace solidtest
