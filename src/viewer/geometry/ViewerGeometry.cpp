/*
 * Converts collision triangles into two vertex buffers, one of flat-coloured faces and one of edge
 * lines, and measures their bounding box. A face's colour comes from its normal and the chosen
 * palette, and is repeated on its three vertices. Buffers are sized once up front and then filled
 * through moving pointers, so the sizes must match exactly what the loop writes.
 */
#include "viewer/geometry/ViewerGeometry.h"

#include <QtCore/QtGlobal>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace quenwick::viewer {

namespace viewer_geometry_detail {

using vantorel::Vector3;

// The largest count whose 84-byte triangles fit a signed 64-bit size: times 84 it gives
// 9223372036854775800, 7 below the maximum.
constexpr std::uint64_t MaxTriangles = 109802048057794950ull;

Vector3 Minus(const Vector3& a, const Vector3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Near-unit and near-zero normals are kept as they are.
Vector3 FaceNormal(const ViewerTriangle& triangle)
{
    Vector3 normal = Cross(Minus(triangle.b, triangle.a), Minus(triangle.c, triangle.a));
    // A triangle without area gives 0 here and keeps its zero normal, which avoids a division by
    // zero.
    const float squared = normal.x * normal.x + normal.y * normal.y + normal.z * normal.z;
    if (squared > 0.0f) {
        const float length = std::hypot(normal.x, normal.y, normal.z);
        if (!(std::fabs(length) <= 1e-5f || std::fabs(length - 1.0f) <= 1e-5f)) {
            normal = {normal.x / length, normal.y / length, normal.z / length};
        }
    }
    return normal;
}

// Adds the normal's absolute components to a base colour, so opposite faces look alike. Palette 0
// with normal (0, 1, 0) gives (0.94, 0.26, 0.08). For a unit normal no channel exceeds 0.94.
// TrackPalette, like other values above 5, takes the default case.
std::array<float, 3> PaletteColor(std::uint32_t palette, const Vector3& normal)
{
    const float x = std::fabs(normal.x);
    const float y = std::fabs(normal.y);
    const float z = std::fabs(normal.z);
    switch (palette) {
    case 0: return {0.78f + 0.16f * y, 0.26f + 0.16f * z, 0.08f + 0.10f * x};
    case 1: return {0.08f + 0.10f * x, 0.26f + 0.16f * z, 0.78f + 0.16f * y};
    case 2: return {0.10f + 0.10f * x, 0.65f + 0.22f * y, 0.20f + 0.14f * z};
    case 3: return {0.55f + 0.20f * y, 0.18f + 0.10f * x, 0.72f + 0.18f * z};
    case 4: return {0.72f + 0.18f * y, 0.58f + 0.18f * z, 0.08f + 0.08f * x};
    case 5: return {0.08f + 0.08f * x, 0.62f + 0.20f * y, 0.68f + 0.18f * z};
    default: return {0.26f + 0.20f * x, 0.36f + 0.26f * y, 0.43f + 0.20f * z};
    }
}

void Widen(Vector3& low, Vector3& high, const Vector3& point)
{
    low = {std::min(low.x, point.x), std::min(low.y, point.y), std::min(low.z, point.z)};
    high = {std::max(high.x, point.x), std::max(high.y, point.y), std::max(high.z, point.z)};
}

// Returns the position after the last float, for the next call to continue from. The caller must
// have made room; memcpy avoids any demand on the alignment of `out`.
char* WriteFloats(char* out, std::initializer_list<float> values)
{
    for (const float value : values) {
        std::memcpy(out, &value, sizeof value);
        out += sizeof value;
    }
    return out;
}

}  // namespace viewer_geometry_detail

ViewerGeometryBuffers BuildViewerGeometry(const ViewerTriangles& triangles, std::uint32_t palette)
{
    using namespace viewer_geometry_detail;
    ViewerGeometryBuffers buffers;
    // front() below needs at least one triangle.
    if (triangles.empty()) {
        return buffers;
    }
    // Must come before the sizes are computed, since count * 84 could overflow. The second limit
    // is the tighter one where qsizetype has 32 bits.
    if (triangles.size() > MaxTriangles
        || triangles.size() > static_cast<std::uint64_t>(std::numeric_limits<qsizetype>::max() / 84)) {
        throw std::runtime_error("viewer geometry is too large");
    }
    const auto count = static_cast<qsizetype>(triangles.size());
    // Filled: 3 vertices of 7 floats, 84 bytes. Wire: 3 edges of 2 ends with 3 floats, 72 bytes.
    buffers.filledVertices.resize(count * 84);
    buffers.wireVertices.resize(count * 72);
    char* filled = buffers.filledVertices.data();
    char* wire = buffers.wireVertices.data();
    // Starting from a real vertex keeps the origin out of the box when the mesh lies away from it.
    buffers.boundsMin = triangles.front().a;
    buffers.boundsMax = triangles.front().a;
    for (const ViewerTriangle& triangle : triangles) {
        const std::array<float, 3> color = PaletteColor(palette, FaceNormal(triangle));
        for (const Vector3* vertex : {&triangle.a, &triangle.b, &triangle.c}) {
            filled = WriteFloats(filled, {vertex->x, vertex->y, vertex->z, color[0], color[1], color[2], 1.0f});
            Widen(buffers.boundsMin, buffers.boundsMax, *vertex);
        }
        // The ends run a-b, b-c, c-a. An edge shared by two triangles is written twice.
        for (const Vector3* vertex : {&triangle.a, &triangle.b, &triangle.b, &triangle.c, &triangle.c, &triangle.a}) {
            wire = WriteFloats(wire, {vertex->x, vertex->y, vertex->z});
        }
    }
    return buffers;
}

}  // namespace quenwick::viewer
