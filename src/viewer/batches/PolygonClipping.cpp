/*
 * Clips, subtracts and tidies convex polygons whose vertices carry full attributes, while all
 * tests run on their projected points in cell units. The cell and edge clippers supply a test
 * value, a pass rule and a cut position to the shared Clip pass, and SubtractOutline is built from
 * repeated edge clips. Clipping can leave doubled or collinear corners, so CleanPolygon belongs
 * after it and before a polygon is stored or drawn. CellTextureRotation stands apart and only
 * hashes a cell's key.
 */
#include "viewer/batches/PolygonClipping.h"

#include <algorithm>
#include <cmath>

namespace quenwick::viewer::polygon_clipping {

namespace polygon_clipping_detail {

template <std::size_t N>
std::array<float, N> Lerp(const std::array<float, N>& from, const std::array<float, N>& to, float t)
{
    std::array<float, N> result{};
    for (std::size_t i = 0; i < N; ++i) {
        result[i] = from[i] + (to[i] - from[i]) * t;
    }
    return result;
}

// Every one of the vertex's seventeen floats, linearly.
StaticVisualVertex Interpolate(const StaticVisualVertex& previous, const StaticVisualVertex& current, float t)
{
    // Normals and tangents are blended without being normalised again; that is left to the caller.
    StaticVisualVertex result;
    result.position = Lerp(previous.position, current.position, t);
    result.normal = Lerp(previous.normal, current.normal, t);
    result.tangent = Lerp(previous.tangent, current.tangent, t);
    result.uv0 = Lerp(previous.uv0, current.uv0, t);
    result.uv1 = Lerp(previous.uv1, current.uv1, t);
    result.color = Lerp(previous.color, current.color, t);
    return result;
}

// One clipping pass: a vertex passes or not by its test value, and where
// the outline crosses from one side to the other a vertex is cut at t.
template <typename TestValue, typename Passes, typename CutAt>
Polygon Clip(const Polygon& polygon, TestValue value, Passes passes, CutAt cutAt)
{
    Polygon result;
    if (polygon.empty()) {
        return result;
    }
    result.reserve(polygon.size() + 1);
    // Starting from the last vertex makes the closing edge the first one tested.
    const StaticVisualVertex* previous = &polygon.back();
    float previousValue = value(*previous);
    for (const StaticVisualVertex& current : polygon) {
        const float currentValue = value(current);
        const bool previousIn = passes(previousValue);
        const bool currentIn = passes(currentValue);
        // The cut goes in before the current vertex, which keeps the corners in order. A corner
        // exactly on the bound passes and may be followed by a cut at the same place.
        if (previousIn != currentIn) {
            float t = 0.0f;
            if (std::fabs(currentValue - previousValue) > 1e-12f) {
                // Clamping keeps the cut on the edge. The pass rule of clipPolygonToEdge has a
                // tolerance, so a value of -5e-7 counts as inside; going on to -1e-3, the raw t is
                // about -0.0005 and becomes 0.
                t = std::clamp(cutAt(previousValue, currentValue), 0.0f, 1.0f);
            }
            result.push_back(Interpolate(*previous, current, t));
        }
        if (currentIn) {
            result.push_back(current);
        }
        previous = &current;
        previousValue = currentValue;
    }
    return result;
}

float DistanceSquared(Point2 a, Point2 b)
{
    const float du = a.u - b.u;
    const float dv = a.v - b.v;
    return du * du + dv * dv;
}

// Twice the signed area of the triangle; near zero when the three points lie on one line.
float Cross(Point2 origin, Point2 a, Point2 b)
{
    return (a.u - origin.u) * (b.v - origin.v) - (a.v - origin.v) * (b.u - origin.u);
}

std::uint32_t Mix(std::uint32_t x)
{
    // The shifts bring high bits down, which matters because only the lowest two bits of the hash
    // are used in the end.
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    return x;
}

std::uint32_t Combine(std::uint32_t h, std::uint32_t v)
{
    return Mix(h ^ (v + 0x9E3779B9u + (h << 6) + (h >> 2)));
}

// Folds both halves in, so indices beyond 32 bits still count. For small indices n and -1 - n fold
// alike: 2 and -3 both give 2.
std::uint32_t Fold(std::int64_t index)
{
    const auto bits = static_cast<std::uint64_t>(index);
    return static_cast<std::uint32_t>(bits) ^ static_cast<std::uint32_t>(bits >> 32);
}

}  // namespace polygon_clipping_detail

Point2 ScaledPoint(static_vertex_math::Axis axis, float scale, const StaticVisualVertex& vertex)
{
    const static_vertex_math::Projection projection = static_vertex_math::Project(axis, vertex.position);
    return {projection.u * scale, projection.v * scale};
}

Polygon clipPolygonToCellBound(const Polygon& polygon, static_vertex_math::Axis axis, Coordinate coordinate,
                               float scale, float bound, bool keepAbove)
{
    const auto value = [axis, scale, coordinate](const StaticVisualVertex& vertex) {
        const Point2 point = ScaledPoint(axis, scale, vertex);
        return coordinate == Coordinate::U ? point.u : point.v;
    };
    const auto passes = [bound, keepAbove](float v) { return keepAbove ? v >= bound : v <= bound; };
    // The share of the way from previous to current: from 0 to 2 with the bound at 1, t is 0.5.
    const auto cutAt = [bound](float previous, float current) { return (bound - previous) / (current - previous); };
    return polygon_clipping_detail::Clip(polygon, value, passes, cutAt);
}

Polygon clipPolygonToEdge(const Polygon& polygon, static_vertex_math::Axis axis, float scale, Point2 a, Point2 b,
                          bool inside)
{
    const auto value = [axis, scale, a, b](const StaticVisualVertex& vertex) {
        const Point2 p = ScaledPoint(axis, scale, vertex);
        // Positive to the left of the line from a to b, which is the inner side of a
        // counter-clockwise outline.
        return (b.u - a.u) * (p.v - a.v) - (b.v - a.v) * (p.u - a.u);
    };
    const auto passes = [inside](float d) { return inside ? d >= -1e-6f : d <= 1e-6f; };
    // Cuts where the value reaches zero: from 3 to -1, t is 0.75.
    const auto cutAt = [](float previous, float current) { return previous / (previous - current); };
    return polygon_clipping_detail::Clip(polygon, value, passes, cutAt);
}

// Returns the parts of the polygon outside a convex outline. Each edge splits off what lies beyond
// it and passes the rest to the next edge; what is inside all edges is covered and dropped. A unit
// square minus a smaller square at its centre gives four pieces.
std::vector<Polygon> SubtractOutline(const Polygon& polygon, Outline outline, static_vertex_math::Axis axis,
                                     float scale)
{
    // With fewer than three corners on either side there is nothing to subtract, and the polygon
    // comes back unchanged.
    if (polygon.size() < 3 || outline.size() < 3) {
        return {polygon};
    }
    // The edge test expects counter-clockwise order. The outline is passed by value, so the
    // caller's copy keeps its order.
    if (SignedArea(outline) < 0.0f) {
        std::reverse(outline.begin(), outline.end());
    }
    std::vector<Polygon> outside;
    Polygon current = polygon;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Point2 a = outline[i];
        const Point2 b = outline[(i + 1) % outline.size()];
        Polygon beyond = clipPolygonToEdge(current, axis, scale, a, b, false);
        if (beyond.size() > 2) {
            outside.push_back(std::move(beyond));
        }
        current = clipPolygonToEdge(current, axis, scale, a, b, true);
        if (current.size() < 3) {
            // Nothing is left inside, so further edges could not split off anything.
            break;
        }
    }
    return outside;
}

// First merges neighbouring corners at most 1e-5 cell units apart, then drops corners on a
// straight line between their neighbours. A sliver may shrink to two corners or fewer, so callers
// must check the size afterwards.
void CleanPolygon(Polygon& polygon, static_vertex_math::Axis axis, float scale)
{
    namespace d = polygon_clipping_detail;
    const auto point = [axis, scale](const StaticVisualVertex& vertex) { return ScaledPoint(axis, scale, vertex); };
    std::size_t i = 0;
    while (polygon.size() >= 2 && i < polygon.size()) {
        const std::size_t next = (i + 1) % polygon.size();
        if (d::DistanceSquared(point(polygon[i]), point(polygon[next])) <= 1e-10f) {
            polygon.erase(polygon.begin() + static_cast<std::ptrdiff_t>(next));
            // The closing pair removes the first corner, which shifts all indices, so the scan
            // starts again. Otherwise i stays and meets its new neighbour.
            if (next == 0) {
                i = 0;
            }
            continue;
        }
        ++i;
    }
    bool removed = true;
    while (removed && polygon.size() > 2) {
        removed = false;
        for (std::size_t k = 0; k < polygon.size(); ++k) {
            // Adding the size first keeps the unsigned index from wrapping at k = 0.
            const std::size_t previous = (k + polygon.size() - 1) % polygon.size();
            const std::size_t next = (k + 1) % polygon.size();
            if (std::fabs(d::Cross(point(polygon[previous]), point(polygon[k]), point(polygon[next]))) <= 1e-6f) {
                polygon.erase(polygon.begin() + static_cast<std::ptrdiff_t>(k));
                removed = true;
                // A removal gives the corners beside it new neighbours, so the search restarts
                // until a full round removes nothing.
                break;
            }
        }
    }
}

Outline OutlineOf(const Polygon& polygon, static_vertex_math::Axis axis, float scale)
{
    Outline outline;
    outline.reserve(polygon.size());
    for (const StaticVisualVertex& vertex : polygon) {
        outline.push_back(ScaledPoint(axis, scale, vertex));
    }
    return outline;
}

// The shoelace sum: positive for counter-clockwise order with u to the right and v up, and 1 for a
// full cell. Fewer than three points give 0.
float SignedArea(const Outline& outline)
{
    float sum = 0.0f;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Point2 a = outline[i];
        const Point2 b = outline[(i + 1) % outline.size()];
        sum += a.u * b.v - b.u * a.v;
    }
    return sum * 0.5f;
}

// Depends on the cell and axis alone, so pieces of different triangles and instances in one cell
// turn alike and their texture runs on across the cuts.
std::uint32_t CellTextureRotation(std::int64_t iu, std::int64_t iv, std::uint32_t axisCode)
{
    namespace d = polygon_clipping_detail;
    std::uint32_t h = 0x9E3779B9u;
    h = d::Combine(h, d::Fold(iu));
    h = d::Combine(h, d::Fold(iv));
    h = d::Combine(h, axisCode);
    // The two lowest bits give 0 to 3, one value for each quarter turn.
    return h & 3u;
}

}  // namespace quenwick::viewer::polygon_clipping
