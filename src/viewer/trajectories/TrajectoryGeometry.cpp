/*
 * Builds drawable geometry from the positions of a run's frames, either as a square tube of
 * triangles or as a plain line list. Both builders walk neighbouring frames in pairs, skip pairs
 * that barely move, and fall back to a small marker at the first position when no pair is left.
 * The tube's triangles then go to BuildViewerGeometry, while the line builder packs its own vertex
 * bytes and bounds. No state is kept between calls.
 */
#include "viewer/trajectories/TrajectoryGeometry.h"

#include <QtCore/QtGlobal>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace quenwick::viewer {

namespace trajectory_geometry_detail {

using vantorel::Vector3;

constexpr std::uint64_t MaxTubeSegments = 42700796466920258ull;
constexpr std::uint64_t MaxLineVertices = 768614336404564650ull;
constexpr std::uint32_t TubePalette = 2;

Vector3 ToVector(const QVector3D& value)
{
    return {value.x(), value.y(), value.z()};
}

Vector3 Add(const Vector3& a, const Vector3& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

Vector3 Minus(const Vector3& a, const Vector3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vector3 Scaled(const Vector3& a, float factor)
{
    return {a.x * factor, a.y * factor, a.z * factor};
}

Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float SquaredLength(const Vector3& a)
{
    return a.x * a.x + a.y * a.y + a.z * a.z;
}

// Near-unit vectors stay as they are; near-zero ones become zero or stay,
// as the caller asks.
Vector3 Normalised(const Vector3& value, bool zeroWhenTiny)
{
    // The three-argument hypot avoids the overflow and underflow that squaring the components
    // could cause.
    const float length = std::hypot(value.x, value.y, value.z);
    if (std::fabs(length) <= 1e-5f) {
        return zeroWhenTiny ? Vector3{} : value;
    }
    if (std::fabs(length - 1.0f) <= 1e-5f) {
        return value;
    }
    return {value.x / length, value.y / length, value.z / length};
}

void AppendSegment(ViewerTriangles& triangles, const Vector3& a, const Vector3& b, float halfWidth)
{
    // The tube builder passes on only segments of about 0.001 or longer, well above the 1e-5
    // limit, so this is a unit vector.
    const Vector3 direction = Normalised(Minus(b, a), false);
    // A nearly vertical segment would give a cross product close to zero with the Y axis, so it
    // takes the X axis instead. For direction (0, 1, 0) the side then becomes (0, 0, -1) before
    // scaling.
    const Vector3 up = std::fabs(direction.y) < 0.9f ? Vector3{0.0f, 1.0f, 0.0f} : Vector3{1.0f, 0.0f, 0.0f};
    const Vector3 side = Scaled(Normalised(Cross(direction, up), true), halfWidth);
    // The side already has length halfWidth, so the product is normalised again before it is
    // scaled. A halfWidth of 1e-5 or less would count as tiny here and flatten the tube.
    const Vector3 lift = Scaled(Normalised(Cross(side, direction), true), halfWidth);
    const auto corners = [&](const Vector3& centre) {
        // The corners go around the cross-section in order, so neighbouring indices share an edge;
        // the caps and the side loop depend on this.
        return std::array<Vector3, 4>{Add(Add(centre, side), lift), Add(Minus(centre, side), lift),
                                      Minus(Minus(centre, side), lift), Minus(Add(centre, side), lift)};
    };
    const std::array<Vector3, 4> start = corners(a);
    const std::array<Vector3, 4> end = corners(b);
    // Two triangles for each cap and two for each of the four sides make 12 per segment. The end
    // cap runs through its corners in reverse so that it winds opposite to the start cap.
    triangles.push_back({start[0], start[1], start[2]});
    triangles.push_back({start[0], start[2], start[3]});
    triangles.push_back({end[3], end[2], end[1]});
    triangles.push_back({end[3], end[1], end[0]});
    for (std::size_t k = 0; k < 4; ++k) {
        const std::size_t next = (k + 1) % 4;
        triangles.push_back({start[k], end[k], end[next]});
        triangles.push_back({start[k], end[next], start[next]});
    }
}

void AppendCube(ViewerTriangles& triangles, const Vector3& centre, float halfEdge)
{
    // Bits 0, 1 and 2 of the index choose the positive side on x, y and z: corner 5 lies at +x,
    // -y, +z.
    const auto corner = [&](int index) {
        return Vector3{centre.x + ((index & 1) ? halfEdge : -halfEdge), centre.y + ((index & 2) ? halfEdge : -halfEdge),
                       centre.z + ((index & 4) ? halfEdge : -halfEdge)};
    };
    // Each face as four corner indices around it; the scene draws both sides.
    constexpr int Faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& face : Faces) {
        triangles.push_back({corner(face[0]), corner(face[1]), corner(face[2])});
        triangles.push_back({corner(face[0]), corner(face[2]), corner(face[3])});
    }
}

}  // namespace trajectory_geometry_detail

float TrajectoryHalfWidth(double sceneRadius)
{
    // A radius of 100 gives 0.04; the lower bound holds up to a radius of 37.5 and the upper one
    // from 375.
    return static_cast<float>(std::clamp(sceneRadius * 0.0004, 0.015, 0.15));
}

ViewerGeometryBuffers BuildTrajectoryTubeTriangles(const RaceViewerFrames& frames, float halfWidth)
{
    using namespace trajectory_geometry_detail;
    // Must come before the subtraction below, which would wrap for an empty list.
    if (frames.empty()) {
        return {};
    }
    const std::uint64_t segments = frames.size() - 1;
    if (segments > MaxTubeSegments) {
        throw std::length_error("trajectory geometry is too large");
    }
    ViewerTriangles triangles;
    // The minimum of one segment also leaves room for the fallback cube, which has 12 triangles
    // too.
    triangles.reserve(12 * std::max<std::uint64_t>(segments, 1));
    for (std::size_t index = 1; index < frames.size(); ++index) {
        const Vector3 a = ToVector(frames[index - 1].position);
        const Vector3 b = ToVector(frames[index].position);
        // The limit is on the squared distance, so steps shorter than 0.001 are dropped. Each step
        // is measured from the previous frame, not from the last point drawn.
        if (SquaredLength(Minus(b, a)) < 1e-6f) {
            continue;
        }
        AppendSegment(triangles, a, b, halfWidth);
    }
    if (triangles.empty()) {
        AppendCube(triangles, ToVector(frames.front().position), halfWidth);
    }
    return BuildViewerGeometry(triangles, TubePalette);
}

TrajectoryLine BuildTrajectoryLine(const RaceViewerFrames& frames, float markerHalfLength)
{
    using namespace trajectory_geometry_detail;
    TrajectoryLine line;
    if (frames.empty()) {
        return line;
    }
    std::vector<Vector3> vertices;
    vertices.reserve(2 * (frames.size() - 1));
    for (std::size_t index = 1; index < frames.size(); ++index) {
        const Vector3 a = ToVector(frames[index - 1].position);
        const Vector3 b = ToVector(frames[index].position);
        if (SquaredLength(Minus(b, a)) < 1e-6f) {
            continue;
        }
        // Each segment stores both of its ends, so a moving run through A, B and C gives A, B, B,
        // C.
        vertices.push_back(a);
        vertices.push_back(b);
    }
    // The marker is three crossing segments, one along each axis. It also ensures that front()
    // below has a vertex to read.
    if (vertices.empty()) {
        const Vector3 p = ToVector(frames.front().position);
        const float e = markerHalfLength;
        vertices = {{p.x - e, p.y, p.z}, {p.x + e, p.y, p.z}, {p.x, p.y - e, p.z},
                    {p.x, p.y + e, p.z}, {p.x, p.y, p.z - e}, {p.x, p.y, p.z + e}};
    }
    // Each vertex takes 12 bytes, so the count is checked before the multiplication and the cast
    // to qsizetype.
    if (vertices.size() > MaxLineVertices
        || vertices.size() > static_cast<std::uint64_t>(std::numeric_limits<qsizetype>::max() / 12)) {
        throw std::length_error("trajectory line geometry is too large");
    }
    // The bounds start from a real vertex; starting from zero would pull the origin into the box
    // of a run far away from it.
    line.boundsMin = vertices.front();
    line.boundsMax = vertices.front();
    line.vertices.resize(static_cast<qsizetype>(vertices.size() * 12));
    char* out = line.vertices.data();
    for (const Vector3& vertex : vertices) {
        line.boundsMin = {std::min(line.boundsMin.x, vertex.x), std::min(line.boundsMin.y, vertex.y),
                          std::min(line.boundsMin.z, vertex.z)};
        line.boundsMax = {std::max(line.boundsMax.x, vertex.x), std::max(line.boundsMax.y, vertex.y),
                          std::max(line.boundsMax.z, vertex.z)};
        // Copied through a plain float array, so the bytes are tightly packed whatever the layout
        // of Vector3.
        const float values[3] = {vertex.x, vertex.y, vertex.z};
        std::memcpy(out, values, sizeof values);
        out += sizeof values;
    }
    return line;
}

}  // namespace quenwick::viewer
