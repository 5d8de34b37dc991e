/*
 * Writes a flat and a rippled grid mesh as byte streams in the layout MeshGeometryFuzzer reads,
 * each followed by one set of query shapes. MeshSeed fixes the field order and SeedBytes the
 * encoding, so both have to follow the fuzzer.
 */
#include "fuzz/support/SeedCorpus.h"
#include "support/physics/ShapeFixtures.h"

#include <bit>

namespace {

class SeedBytes {
public:
    // Keeps just the low eight bits, so counts and indices above 255 would wrap.
    void Byte(u32 value) { bytes.push_back(static_cast<u8>(value)); }
    void Word(u32 value)
    {
        for (int i = 0; i < 4; ++i) {
            Byte(value >> (8 * i));
        }
    }
    void Real(float value) { Word(std::bit_cast<u32>(value)); }
    void Vector(const GmVec3& v)
    {
        Real(v.x);
        Real(v.y);
        Real(v.z);
    }

    fuzzseed::Seed bytes;
};

// A mesh in the fuzzer's layout with its built planes and octree, then the
// placements and shapes of the queries.
fuzzseed::Seed MeshSeed(const GmSurfMesh& mesh, float sphereRadius, const GmVec3& shapeAt)
{
    SeedBytes out;
    // The fuzzer takes the vertex and triangle counts modulo 48 and the cell count modulo 96, so a
    // grid with more than 47, 47 or 95 of them would not be read back whole.
    out.Byte(static_cast<u32>(mesh.Vertices().size()));
    out.Byte(static_cast<u32>(mesh.Triangles().size()));
    out.Byte(mesh.OctreeCellCount());
    // An odd byte selects archived planes, matching the normals and distances written below.
    out.Byte(1);
    for (const GmVec3& vertex : mesh.Vertices()) {
        out.Vector(vertex);
    }
    for (const GmSurfMeshTriangle& triangle : mesh.Triangles()) {
        for (const u32 index : triangle.vertexIndex) {
            out.Byte(index);
        }
        out.Byte(triangle.material.Index());
        out.Vector(triangle.normal);
        out.Real(triangle.planeDistance);
    }
    for (const SMeshOctreeCell& cell : mesh.OctreeCells()) {
        out.Byte(cell.SubtreeEntryCount());
        // 0xFF is not below the fuzzer's limit of 64, so it reads back as a branch.
        out.Byte(cell.ContainsTriangle() ? cell.TriangleIndex() : 0xFFu);
        out.Vector(cell.Bounds().Center());
        out.Vector(cell.Bounds().HalfExtents());
    }
    out.Real(0.0f);
    out.Vector({});
    out.Real(0.5f);
    out.Vector(shapeAt);
    out.Byte(1);
    out.Real(sphereRadius);
    out.Vector({sphereRadius, sphereRadius * 0.5f, sphereRadius});
    out.Vector(shapeAt);
    out.Vector({0.5f, 0.5f, 0.5f});
    return out.bytes;
}

}  // namespace

std::vector<fuzzseed::Seed> QuenwickFuzzSeeds()
{
    return {
        MeshSeed(physics_support::FlatGrid(2, 2, 4.0f, 0.0f, 2), 1.0f, {3.0f, 0.5f, 3.0f}),
        MeshSeed(physics_support::RippledGrid(3, 2, 2.0f, 7), 1.5f, {2.0f, 0.0f, 1.0f}),
    };
}
