#pragma once

#include "engine/core/math/GmIso4.h"
#include "engine/physics/surface/GmSurfMesh.h"
#include "support/physics/ShapeFixtures.h"

#include <cmath>
#include <vector>

namespace optimized_cpu_test {

// Four separate triangles under one root whose box falls short of its
// children by 5e-4 on x: within the archive's tolerance, so the mesh keeps
// these cells, but beyond what a grid may ignore.
inline GmSurfMesh LooseRootMesh()
{
    std::vector<GmVec3> vertices;
    std::vector<GmSurfMeshTriangle> triangles;
    std::vector<SMeshOctreeCell> cells;
    cells.push_back(SMeshOctreeCell::Branch({{2.0f, 0.0f, 0.5f}, {2.0f - 5e-4f, 0.0f, 0.5f}}));
    cells.front().SetSubtreeEntryCount(5);
    for (u32 i = 0; i < 4; ++i) {
        const float x = static_cast<float>(i);
        vertices.push_back({x, 0.0f, 0.0f});
        vertices.push_back({x, 0.0f, 1.0f});
        vertices.push_back({x + 1.0f, 0.0f, 0.0f});
        triangles.push_back(physics_support::MeshTriangle(3 * i, 3 * i + 1, 3 * i + 2, static_cast<u16>(i)));
        cells.push_back(SMeshOctreeCell::Triangle({{x + 0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.5f}}, i));
    }
    GmSurfMesh mesh;
    mesh.SetGeometry(std::move(vertices), std::move(triangles), std::move(cells));
    return mesh;
}

// A rigid turn about y with a translation.
inline GmIso4 MeshLocation(float radians, const GmVec3& translation)
{
    return physics_support::TurnAboutY(radians, translation);
}

inline GmIso4 InverseOf(const GmIso4& location)
{
    GmIso4 inverse;
    inverse.SetInverse(location);
    return inverse;
}

}  // namespace optimized_cpu_test
