/*
 * Parses an extruded polygon from settings and answers whether a point lies in it and where a
 * segment first enters it. Project moves world points into plane coordinates u and v plus a height
 * h, and the tests work in those. Parsing admits only simple polygons, which the inside test
 * relies on. EntryParameter gathers the places where the segment may cross the boundary and lets
 * Contains decide between them, so both follow the same boundary rules.
 */
#include "search/targets/CustomVolume.h"

#include "search/settings/SettingParsers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>

namespace quenwick {

namespace custom_volume_detail {

// Absolute slack for the plane tests. It bounds coordinates and segment parameters as well as
// cross products, so it is not one uniform distance.
constexpr double kTolerance = 1e-9;
// At or below this, a height change or cross product counts as parallel and is not used as a
// divisor.
constexpr double kParallel = 1e-12;
constexpr double kLargestCoordinate = 10000000.0;
constexpr std::size_t kFewestPoints = 3;
constexpr std::size_t kMostPoints = 256;

// The point in the plane's coordinates relative to the origin, and its
// height above the plane.
struct PlaneCoordinates {
    double u = 0.0;
    double v = 0.0;
    double h = 0.0;
};

// The third component is the height along the extrusion axis. For Xz the world point (1, 2, 3)
// with a zero origin becomes u 1, v 3, h 2.
PlaneCoordinates Project(const CustomVolumeSettings& volume, const WorldPoint& p)
{
    const double x = p.x - volume.originX;
    const double y = p.y - volume.originY;
    const double z = p.z - volume.originZ;
    switch (volume.plane) {
    case CustomVolumePlane::Xy:
        return {x, y, z};
    case CustomVolumePlane::Xz:
        return {x, z, y};
    case CustomVolumePlane::Yz:
        return {y, z, x};
    }
    // Reached only by a plane value outside the enumerators, which is then treated like Xz.
    return {x, z, y};
}

std::optional<double> ParseCoordinate(std::string_view text)
{
    double value = 0.0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // The end comparison refuses leftover characters, so "2,3" or "2 " fails. The finite test is
    // needed because the conversion also accepts texts such as "inf" and "nan".
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
        std::fabs(value) > kLargestCoordinate) {
        return std::nullopt;
    }
    return value;
}

double Cross(PlanePoint a, PlanePoint b)
{
    return a.u * b.v - a.v * b.u;
}

PlanePoint Minus(PlanePoint a, PlanePoint b)
{
    return {a.u - b.u, a.v - b.v};
}

// Twice the signed area of triangle pqr: positive when r lies to the left of the line from p to q
// with u to the right and v up, zero when the three are collinear.
double Orient(PlanePoint p, PlanePoint q, PlanePoint r)
{
    return Cross(Minus(q, p), Minus(r, p));
}

int Sign(double value)
{
    if (std::fabs(value) <= kTolerance) {
        return 0;
    }
    return value < 0.0 ? -1 : 1;
}

// Whether p lies on the segment ab, within the tolerances.
bool OnSegment(PlanePoint a, PlanePoint b, PlanePoint p)
{
    // The first test only places p near the infinite line through a and b; the box tests then
    // limit it to the stretch between them. As Orient grows with the length of ab, longer edges
    // tolerate a smaller distance.
    return std::fabs(Orient(a, b, p)) <= kTolerance && p.u >= std::min(a.u, b.u) - kTolerance &&
           p.u <= std::max(a.u, b.u) + kTolerance && p.v >= std::min(a.v, b.v) - kTolerance &&
           p.v <= std::max(a.v, b.v) + kTolerance;
}

bool EdgesMeet(PlanePoint a, PlanePoint b, PlanePoint c, PlanePoint d)
{
    // Touching and overlapping edges are caught here, since the sign test below does not cover
    // them: collinear overlaps have equal signs of 0.
    if (OnSegment(a, b, c) || OnSegment(a, b, d) || OnSegment(c, d, a) || OnSegment(c, d, b)) {
        return true;
    }
    // A proper crossing needs the ends of each segment on different sides of the other one; one
    // such split alone is not enough.
    return Sign(Orient(a, b, c)) != Sign(Orient(a, b, d)) && Sign(Orient(c, d, a)) != Sign(Orient(c, d, b));
}

}  // namespace custom_volume_detail

std::optional<std::vector<PlanePoint>> ParsePolygonText(std::string_view text)
{
    using namespace custom_volume_detail;
    std::vector<PlanePoint> points;
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t comma = text.find(',', position);
        // The last point may lack a ';', so the end of the text stands in for it.
        const std::size_t semicolon = std::min(text.find(';', position), text.size());
        // Refuses a point without its own comma, including the empty one in ";;", and a 257th
        // point.
        if (comma == std::string_view::npos || comma >= semicolon || points.size() == kMostPoints) {
            return std::nullopt;
        }
        const auto u = ParseCoordinate(text.substr(position, comma - position));
        const auto v = ParseCoordinate(text.substr(comma + 1, semicolon - comma - 1));
        if (!u || !v) {
            return std::nullopt;
        }
        points.push_back({*u, *v});
        // Steps past the ';'. After a trailing ';' this equals the text size, and without one it
        // is one more; the loop ends in both cases.
        position = semicolon + 1;
    }
    if (points.size() < kFewestPoints) {
        return std::nullopt;
    }
    return points;
}

bool IsSimplePolygon(const std::vector<PlanePoint>& points)
{
    using namespace custom_volume_detail;
    const std::size_t n = points.size();
    if (n == 0) {
        return false;
    }
    double doubledArea = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const PlanePoint a = points[i];
        const PlanePoint b = points[(i + 1) % n];
        const PlanePoint previous = points[(i + n - 1) % n];
        // Refuses repeated neighbouring points, and corners where the path runs straight on or
        // folds back on itself. Polygons of one or two points also fail here.
        if (std::hypot(b.u - a.u, b.v - a.v) <= kTolerance ||
            std::fabs(Cross(Minus(a, previous), Minus(b, a))) <= kTolerance) {
            return false;
        }
        for (std::size_t j = i + 1; j < n; ++j) {
            const std::size_t next = (j + 1) % n;
            // Neighbouring edges always meet at their common corner, so they are exempt; the
            // second test covers the closing edge paired with the first one.
            const bool sharesVertex = j == (i + 1) % n || next == i;
            if (!sharesVertex && EdgesMeet(a, b, points[j], points[next])) {
                return false;
            }
        }
        doubledArea += Cross(a, b);
    }
    // The sum is twice the signed area, and its sign depends on the winding, so both directions
    // are accepted. The points -5,-5;5,-5;0,5 add up to 50 + 25 + 25 = 100.
    return std::fabs(doubledArea) > 1e-8;
}

bool CustomVolumeSettings::Contains(const WorldPoint& point) const
{
    using namespace custom_volume_detail;
    const PlaneCoordinates p = Project(*this, point);
    // The negated comparison also turns away a NaN height.
    if (p.h < 0.0 || !(p.h <= depth)) {
        return false;
    }
    bool inside = false;
    // j trails i by one edge and starts at the last point, which closes the polygon. With no
    // points the loop does not run and the answer is false.
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const PlanePoint from = polygon[j];
        const PlanePoint to = polygon[i];
        // Boundary points are settled here, because the crossing count below can fall either way
        // on an edge.
        if (OnSegment(from, to, {p.u, p.v})) {
            return true;
        }
        // Counts edges crossed by a ray towards larger u; an odd count means inside. The strict
        // comparisons on v count a corner shared by two edges consistently, and they differ only
        // when from.v and to.v do, so the division is never by zero. In the triangle
        // -5,-5;5,-5;0,5 the point 0,0 meets crossings at -2.5 and 2.5 and toggles once.
        if ((p.v < to.v) != (p.v < from.v) && p.u < from.u + (p.v - from.v) * (to.u - from.u) / (to.v - from.v)) {
            inside = !inside;
        }
    }
    return inside;
}

// Returns a fraction of the way from `from` to `to`, or nothing when no tested place is inside. A
// segment that already starts inside gives 0. With plane Xz, zero origin, depth 5 and the triangle
// around 0,0, going straight up from y -5 to 5 gives candidates 0, 0.5 and 1, and 0.5 is the first
// inside.
std::optional<double> CustomVolumeSettings::EntryParameter(const WorldPoint& from, const WorldPoint& to) const
{
    using namespace custom_volume_detail;
    const PlaneCoordinates a = Project(*this, from);
    const PlaneCoordinates b = Project(*this, to);
    const double du = b.u - a.u;
    const double dv = b.v - a.v;
    const double dh = b.h - a.h;

    std::vector<double> parameters{0.0, 1.0};
    if (std::fabs(dh) > kParallel) {
        // Where the segment meets the base plane and the far plane. Either may fall outside 0 to 1
        // and is clamped later.
        parameters.push_back(-a.h / dh);
        parameters.push_back((depth - a.h) / dh);
    }
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const PlanePoint p = polygon[i];
        const PlanePoint q = polygon[(i + 1) % polygon.size()];
        const double f = du * (q.v - p.v) - dv * (q.u - p.u);
        if (std::fabs(f) <= kParallel) {
            continue;
        }
        // g is the position along the polygon edge and s the position along the segment. Only a
        // hit within both, give or take the tolerance, becomes a candidate.
        const double g = ((p.u - a.u) * dv - (p.v - a.v) * du) / f;
        const double s = ((p.u - a.u) * (q.v - p.v) - (p.v - a.v) * (q.u - p.u)) / f;
        if (g >= -kTolerance && g <= 1.000000001 && s >= -kTolerance && s <= 1.000000001) {
            parameters.push_back(s);
        }
    }
    for (double& s : parameters) {
        s = std::clamp(s, 0.0, 1.0);
    }
    std::sort(parameters.begin(), parameters.end());
    std::vector<double> distinct;
    for (const double s : parameters) {
        // Needs the sorted order; near-equal candidates collapse into the smallest one.
        if (distinct.empty() || s - distinct.back() > kTolerance) {
            distinct.push_back(s);
        }
    }

    const auto along = [&](double s) {
        return WorldPoint{from.x + s * (to.x - from.x), from.y + s * (to.y - from.y), from.z + s * (to.z - from.z)};
    };
    for (std::size_t k = 0; k < distinct.size(); ++k) {
        // Rounding can put a crossing point just outside the prism, so the middle of the stretch
        // up to the next candidate is tested too. If that is inside, the stretch's start is the
        // entry.
        if (Contains(along(distinct[k])) ||
            (k + 1 < distinct.size() && Contains(along((distinct[k] + distinct[k + 1]) * 0.5)))) {
            return distinct[k];
        }
    }
    return std::nullopt;
}

// Every refusal gives the same empty result without a reason, so the caller has to supply the
// message.
std::optional<CustomVolumeSettings> ParseCustomVolumeEntrySettings(const SettingsMap& settings)
{
    using namespace custom_volume_detail;
    const auto originX = ReadNumberSetting(settings, "originX");
    const auto originY = ReadNumberSetting(settings, "originY");
    const auto originZ = ReadNumberSetting(settings, "originZ");
    const auto depthText = settings.find("depth");
    const auto polygonText = settings.find("polygon");
    const auto planeText = settings.find("plane");
    if (!originX || !originY || !originZ || depthText == settings.end() || polygonText == settings.end() ||
        planeText == settings.end()) {
        return std::nullopt;
    }
    const auto depth = ParseRealSetting(depthText->second);
    if (!depth || !(*depth > 0.0) || *depth > kLargestCoordinate) {
        return std::nullopt;
    }
    if (std::fabs(*originX) > kLargestCoordinate || std::fabs(*originY) > kLargestCoordinate ||
        std::fabs(*originZ) > kLargestCoordinate) {
        return std::nullopt;
    }
    auto polygon = ParsePolygonText(polygonText->second);
    // The simplicity check runs only on a polygon that parsed, and it keeps self-crossing outlines
    // away from Contains.
    if (!polygon || !IsSimplePolygon(*polygon)) {
        return std::nullopt;
    }
    CustomVolumeSettings volume;
    if (planeText->second == "xy") {
        volume.plane = CustomVolumePlane::Xy;
    } else if (planeText->second == "xz") {
        volume.plane = CustomVolumePlane::Xz;
    } else if (planeText->second == "yz") {
        volume.plane = CustomVolumePlane::Yz;
    } else {
        return std::nullopt;
    }
    volume.originX = *originX;
    volume.originY = *originY;
    volume.originZ = *originZ;
    volume.depth = *depth;
    volume.polygon = std::move(*polygon);
    return volume;
}

}  // namespace quenwick
