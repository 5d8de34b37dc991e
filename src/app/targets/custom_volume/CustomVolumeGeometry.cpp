/*
 * Turns a flat polygon and a depth into a closed triangle mesh for the renderer. The polygon is
 * cut into cap triangles by ear clipping in plane coordinates; rebuild then places these at offset
 * 0 and at the depth, joins the two outlines with side walls and packs the positions into one
 * vertex buffer without indices. If the polygon has fewer than three points or cannot be cut, the
 * mesh is left empty.
 */
#include "app/targets/custom_volume/CustomVolumeGeometry.h"

#include "app/targets/custom_volume/CustomVolumePlane.h"

#include <QtCore/QByteArray>

#include <algorithm>
#include <array>
#include <cstring>

namespace quenwick::viewer {

namespace custom_volume_geometry_detail {

using Triangle = std::array<std::size_t, 3>;

constexpr float kConvexity = 1e-7f;

double cross(PlanePoint a, PlanePoint b)
{
    return a.u * b.v - a.v * b.u;
}

PlanePoint minus(PlanePoint a, PlanePoint b)
{
    return {a.u - b.u, a.v - b.v};
}

// The single-precision orientation of r against the line from p to q.
float orientation(PlanePoint p, PlanePoint q, PlanePoint r)
{
    // Twice the signed area of the triangle, positive for a left turn: (0,0), (1,0), (0,1) gives
    // 1, and swapping the last two gives -1.
    return static_cast<float>(cross(minus(q, p), minus(r, p)));
}

bool insideOrOn(PlanePoint p, PlanePoint c, PlanePoint q, PlanePoint t)
{
    const float o1 = orientation(p, c, t);
    const float o2 = orientation(c, q, t);
    const float o3 = orientation(q, p, t);
    // Equal signs in either direction mean inside, so the winding does not matter. Zero fits both
    // cases, so a point on an edge or on a corner counts as inside and blocks the ear.
    return (o1 >= 0.0f && o2 >= 0.0f && o3 >= 0.0f) || (o1 <= 0.0f && o2 <= 0.0f && o3 <= 0.0f);
}

// Ear clipping of the polygon run counter-clockwise; empty when a scan
// finds no ear. Three vertices always give their one triangle, flat or not.
std::vector<Triangle> capTriangles(const std::vector<PlanePoint>& polygon)
{
    const std::size_t n = polygon.size();
    double doubledArea = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        // The shoelace sum, with the modulo closing the outline from the last point to the first.
        // A counter-clockwise unit square sums to 2, a clockwise one to -2.
        doubledArea += cross(polygon[i], polygon[(i + 1) % n]);
    }
    std::vector<std::size_t> remaining(n);
    for (std::size_t i = 0; i < n; ++i) {
        remaining[i] = i;
    }
    if (doubledArea < 0.0) {
        // Only the order of the indices is turned; they still refer to the caller's points.
        std::reverse(remaining.begin(), remaining.end());
    }

    std::vector<Triangle> triangles;
    // Needs at least three points, which rebuild ensures: below two, the unsigned subtraction
    // would wrap to a huge size.
    triangles.reserve(n - 2);
    while (remaining.size() > 3) {
        bool clipped = false;
        for (std::size_t position = 0; position < remaining.size() && !clipped; ++position) {
            const std::size_t p = remaining[position == 0 ? remaining.size() - 1 : position - 1];
            const std::size_t c = remaining[position];
            const std::size_t q = remaining[position + 1 == remaining.size() ? 0 : position + 1];
            // The corner must turn left by more than the tolerance. Reflex and nearly straight
            // corners are passed over, and so is a NaN, because the comparison is negated.
            if (!(orientation(polygon[p], polygon[c], polygon[q]) > kConvexity)) {
                continue;
            }
            const bool blocked = std::any_of(remaining.begin(), remaining.end(), [&](std::size_t t) {
                return t != p && t != c && t != q && insideOrOn(polygon[p], polygon[c], polygon[q], polygon[t]);
            });
            if (blocked) {
                continue;
            }
            triangles.push_back({p, c, q});
            // Each pass removes one vertex, so the loop ends, and with the last triangle a polygon
            // of n points gives n - 2.
            remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(position));
            clipped = true;
        }
        if (!clipped) {
            // Triangles found so far are dropped, so the caller gets a whole cap or none.
            return {};
        }
    }
    triangles.push_back({remaining[0], remaining[1], remaining[2]});
    return triangles;
}

}  // namespace custom_volume_geometry_detail

CustomVolumeGeometry::CustomVolumeGeometry() = default;

CustomVolumeGeometry::~CustomVolumeGeometry() = default;

void CustomVolumeGeometry::rebuild(const QString& plane, const QVector3D& origin, float depth,
                                   const std::vector<PlanePoint>& polygon)
{
    using namespace custom_volume_geometry_detail;
    // This resets the attributes along with the data, so the layout has to be set again on each
    // rebuild.
    clear();
    // Even an empty mesh keeps its layout: the renderer divides its data by the stride.
    setPrimitiveType(PrimitiveType::Triangles);
    setStride(static_cast<int>(3 * sizeof(float)));
    addAttribute(Attribute::PositionSemantic, 0, Attribute::F32Type);
    const std::vector<Triangle> triangles = polygon.size() < 3 ? std::vector<Triangle>{} : capTriangles(polygon);
    if (triangles.empty()) {
        setVertexData(QByteArray());
        setBounds(origin, origin);
        return;
    }

    const auto at = [&](std::size_t vertex, float offset) {
        return quenwick::app::planeToWorld(plane, origin, polygon[vertex], offset);
    };
    const std::size_t n = polygon.size();
    std::vector<QVector3D> positions;
    // Each cap triangle is used twice with 3 vertices, and each side takes 6. A square has 2
    // triangles and 4 sides, which makes 6 * (4 + 2) = 36.
    positions.reserve(6 * (n + triangles.size()));
    // The bottom cap faces away from the top cap.
    for (const auto& [a, b, c] : triangles) {
        positions.insert(positions.end(), {at(c, 0.0f), at(b, 0.0f), at(a, 0.0f)});
        positions.insert(positions.end(), {at(a, depth), at(b, depth), at(c, depth)});
    }
    // Each outline edge, the closing one included, gives a quad of two triangles that share the
    // diagonal from i at offset 0 to j at the depth.
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        positions.insert(positions.end(),
                         {at(i, 0.0f), at(j, 0.0f), at(j, depth), at(i, 0.0f), at(j, depth), at(i, depth)});
    }

    // There is at least one position here, since the case without triangles has returned above.
    QVector3D minimum = positions.front();
    QVector3D maximum = positions.front();
    // The bytes may start uninitialized because the loop fills them all, 12 per position: 432 for
    // the 36 vertices of a square.
    QByteArray vertexData(static_cast<qsizetype>(positions.size() * 3 * sizeof(float)), Qt::Uninitialized);
    char* out = vertexData.data();
    for (const QVector3D& position : positions) {
        const float xyz[3] = {position.x(), position.y(), position.z()};
        std::memcpy(out, xyz, sizeof(xyz));
        out += sizeof(xyz);
        for (int axis = 0; axis < 3; ++axis) {
            minimum[axis] = std::min(minimum[axis], position[axis]);
            maximum[axis] = std::max(maximum[axis], position[axis]);
        }
    }

    setVertexData(vertexData);
    setBounds(minimum, maximum);
}

}  // namespace quenwick::viewer
