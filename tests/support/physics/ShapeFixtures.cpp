/*
 * Makes the transforms, surfaces and meshes that collision tests feed to the engine. The shape
 * makers fill a surface by value and turn a plain number into a local material index. Both grid
 * makers go through one template that lays out vertices and triangles and asks a callback for the
 * heights, then hands the result to Mesh, which sets the geometry in one call.
 */
#include "support/physics/ShapeFixtures.h"

#include <cmath>
#include <random>
#include <utility>

namespace physics_support {

GmIso4 Identity()
{
    GmIso4 iso;
    iso.SetIdentity();
    return iso;
}

GmIso4 Translation(float x, float y, float z)
{
    GmIso4 iso = Identity();
    iso.translation = {x, y, z};
    return iso;
}

GmIso4 TurnAboutY(float radians, const GmVec3& translation)
{
    // Sine and cosine are worked out in double and rounded once to float.
    const float c = static_cast<float>(std::cos(static_cast<double>(radians)));
    const float s = static_cast<float>(std::sin(static_cast<double>(radians)));
    GmIso4 iso;
    iso.Set({{c, 0.0f, -s}, {0.0f, 1.0f, 0.0f}, {s, 0.0f, c}}, translation);
    return iso;
}

GmIso4 QuarterTurnAboutZ(const GmVec3& translation)
{
    GmIso4 iso;
    // The entries are written out because the cosine of a float quarter turn is not exactly zero.
    iso.Set({{0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}, translation);
    return iso;
}

GmSurfSphere Sphere(float radius, u16 material)
{
    GmSurfSphere sphere;
    sphere.radius = radius;
    sphere.material = GmLocalMaterialIndex::FromIndex(material);
    return sphere;
}

GmSurfEllipsoid Ellipsoid(const GmVec3& radii, u16 material)
{
    GmSurfEllipsoid ellipsoid;
    ellipsoid.radii = radii;
    ellipsoid.material = GmLocalMaterialIndex::FromIndex(material);
    return ellipsoid;
}

GmSurfBox Box(const GmVec3& center, const GmVec3& halfExtents, u16 material)
{
    GmSurfBox box;
    box.center = center;
    box.halfExtents = halfExtents;
    box.material = GmLocalMaterialIndex::FromIndex(material);
    return box;
}

GmSurfPolygon Polygon(const std::vector<GmVec3>& vertices, bool backSide, u16 material)
{
    // The vertex count passes through a u8, so a polygon can have at most 255 vertices.
    GmSurfPolygon polygon(static_cast<u8>(vertices.size()));
    for (u32 i = 0; i < polygon.VertexCount(); ++i) {
        polygon.vertices[i] = vertices[i];
    }
    // The normal is derived from the vertices, so they must all be in place first.
    polygon.ComputeNormalFromVertices();
    polygon.backSide = backSide;
    polygon.material = GmLocalMaterialIndex::FromIndex(material);
    return polygon;
}

GmSurfMeshTriangle MeshTriangle(u32 a, u32 b, u32 c, u16 material)
{
    GmSurfMeshTriangle triangle;
    triangle.vertexIndex = {a, b, c};
    triangle.material = GmLocalMaterialIndex::FromIndex(material);
    return triangle;
}

GmSurfMesh Mesh(std::vector<GmVec3> vertices, std::vector<GmSurfMeshTriangle> triangles)
{
    GmSurfMesh mesh;
    mesh.SetGeometry(std::move(vertices), std::move(triangles));
    return mesh;
}

namespace shape_fixtures_detail {

// The height callback runs once per vertex, x fastest, then z, so a callback with state sees a
// fixed order. A grid of 2 by 1 cells gets 3 * 2 = 6 vertices and 4 triangles.
template <typename Height>
GmSurfMesh Grid(u32 cellsX, u32 cellsZ, float cellSize, u16 materialCount, Height height)
{
    std::vector<GmVec3> vertices;
    for (u32 z = 0; z <= cellsZ; ++z) {
        for (u32 x = 0; x <= cellsX; ++x) {
            vertices.push_back({static_cast<float>(x) * cellSize, height(x, z), static_cast<float>(z) * cellSize});
        }
    }
    std::vector<GmSurfMeshTriangle> triangles;
    const u32 row = cellsX + 1;
    u16 material = 0;
    // Hands out 0, 1, 2, 0 and so on for three materials, one per triangle and not per cell.
    // materialCount is a divisor and must not be zero.
    const auto next = [&material, materialCount] {
        const u16 current = material;
        material = static_cast<u16>((material + 1) % materialCount);
        return current;
    };
    for (u32 z = 0; z < cellsZ; ++z) {
        for (u32 x = 0; x < cellsX; ++x) {
            // The cell's corner with the lowest x and z. With cellsX = 2 a row has 3 vertices, so
            // cell (1, 0) has v = 1 and gives triangles (1, 4, 2) and (2, 4, 5).
            const u32 v = z * row + x;
            // Wound so that the normals point up (+y).
            triangles.push_back(MeshTriangle(v, v + row, v + 1, next()));
            triangles.push_back(MeshTriangle(v + 1, v + row, v + row + 1, next()));
        }
    }
    return Mesh(std::move(vertices), std::move(triangles));
}

}  // namespace shape_fixtures_detail

GmSurfMesh FlatGrid(u32 cellsX, u32 cellsZ, float cellSize, float height, u16 materialCount)
{
    return shape_fixtures_detail::Grid(cellsX, cellsZ, cellSize, materialCount, [height](u32, u32) { return height; });
}

GmSurfMesh RippledGrid(u32 cellsX, u32 cellsZ, float cellSize, u32 seed)
{
    // The generator is local and seeded here, so a seed gives the same ripples on each call. One
    // draw is made per vertex, at most a quarter of a cell up or down, and the neighbouring
    // triangles share it, which leaves no gaps.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> ripple(-0.25f, 0.25f);
    return shape_fixtures_detail::Grid(cellsX, cellsZ, cellSize, 3,
                                       [&](u32, u32) { return ripple(random) * cellSize; });
}

}  // namespace physics_support
