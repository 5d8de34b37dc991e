/*
 * Decides whether a vertex list is a usable outline and converts outlines to and from text.
 * Parsing checks only the form and size of the numbers, so its result still has to go through the
 * validity test, which refuses the empty list that a failed parse returns. The geometric tests
 * rest on signed cross products compared with one shared tolerance.
 */
#include "app/targets/custom_volume/CustomVolumePolygon.h"

#include "app/targets/TargetNumbers.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <cmath>

namespace quenwick::app {

namespace custom_volume_polygon_detail {

// Used both as a length and as a cross product, which is twice a triangle's area.
constexpr double kTolerance = 1e-8;

PlanePoint minus(PlanePoint a, PlanePoint b)
{
    return {a.u - b.u, a.v - b.v};
}

double cross(PlanePoint a, PlanePoint b)
{
    return a.u * b.v - a.v * b.u;
}

// Values within the tolerance count as zero.
int sign(double value)
{
    if (std::fabs(value) <= kTolerance) {
        return 0;
    }
    return value < 0.0 ? -1 : 1;
}

bool isCoordinate(double value)
{
    return std::isfinite(value) && std::fabs(value) <= kLargestCoordinate;
}

// p within the box of a and b, widened by the tolerance.
bool inBox(PlanePoint p, PlanePoint a, PlanePoint b)
{
    return p.u >= std::min(a.u, b.u) - kTolerance && p.u <= std::max(a.u, b.u) + kTolerance &&
           p.v >= std::min(a.v, b.v) - kTolerance && p.v <= std::max(a.v, b.v) + kTolerance;
}

// Two zeros mean that the edges lie on one line, where sides say nothing, so only the box test in
// edgesMeet can then report contact.
bool straddles(int first, int second)
{
    return !(first == 0 && second == 0) && (first == 0 || second == 0 || first != second);
}

// Each edge's ends must lie on opposite sides of the other edge. For (0,0)-(4,4) and (0,4)-(4,0)
// the cross products are 16, -16, -16 and 16, so they cross.
bool edgesMeet(PlanePoint a, PlanePoint b, PlanePoint c, PlanePoint d)
{
    const int o1 = sign(cross(minus(b, a), minus(c, a)));
    const int o2 = sign(cross(minus(b, a), minus(d, a)));
    const int o3 = sign(cross(minus(d, c), minus(a, c)));
    const int o4 = sign(cross(minus(d, c), minus(b, c)));
    const bool touch = (o1 == 0 && inBox(c, a, b)) || (o2 == 0 && inBox(d, a, b)) || (o3 == 0 && inBox(a, c, d)) ||
                       (o4 == 0 && inBox(b, c, d));
    return touch || (straddles(o1, o2) && straddles(o3, o4));
}

}  // namespace custom_volume_polygon_detail

bool isValidPolygon(const std::vector<PlanePoint>& vertices)
{
    using namespace custom_volume_polygon_detail;
    const std::size_t n = vertices.size();
    if (n < 3 || n > kMaximumPolygonVertices) {
        return false;
    }
    const auto vertex = [&](std::size_t index) { return vertices[index % n]; };
    double doubledArea = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const PlanePoint current = vertices[i];
        const PlanePoint next = vertex(i + 1);
        const PlanePoint previous = vertex(i + n - 1);
        // The negated comparisons also refuse NaN, which matters because next has not been through
        // isCoordinate yet.
        if (!isCoordinate(current.u) || !isCoordinate(current.v) ||
            !(std::hypot(next.u - current.u, next.v - current.v) > kTolerance) ||
            !(std::fabs(cross(minus(current, previous), minus(next, previous))) > kTolerance)) {
            return false;
        }
        doubledArea += current.u * next.v - current.v * next.u;
    }
    for (std::size_t i = 0; i < n; ++i) {
        // Edge 0 and the closing edge share vertex 0.
        const std::size_t last = i == 0 ? n - 1 : n;
        // Starting at i + 2 skips the neighbour that shares a vertex; the in-line test above
        // already refuses neighbours that fold back. A triangle has no pairs left, a quadrilateral
        // has two.
        for (std::size_t j = i + 2; j < last; ++j) {
            if (edgesMeet(vertices[i], vertex(i + 1), vertices[j], vertex(j + 1))) {
                return false;
            }
        }
    }
    return std::fabs(doubledArea) > kTolerance;
}

std::vector<PlanePoint> parsePolygonText(const QString& text)
{
    std::vector<PlanePoint> vertices;
    for (const QString& pair : text.split(u';', Qt::SkipEmptyParts)) {
        const QStringList fields = pair.split(u',');
        const auto u = fields.size() == 2 ? readNumber(fields[0]) : std::nullopt;
        const auto v = fields.size() == 2 ? readNumber(fields[1]) : std::nullopt;
        if (!u || !v || !custom_volume_polygon_detail::isCoordinate(*u) ||
            !custom_volume_polygon_detail::isCoordinate(*v)) {
            return {};
        }
        vertices.push_back({*u, *v});
    }
    return vertices;
}

QString formatPolygonText(const std::vector<PlanePoint>& vertices)
{
    QStringList pairs;
    for (const PlanePoint& vertex : vertices) {
        pairs.append(QString::number(vertex.u, 'g', 15) + u',' + QString::number(vertex.v, 'g', 15));
    }
    return pairs.join(u';');
}

QString formatCoordinateText(double value)
{
    QString text = QString::number(value, 'f', 3);
    while (text.contains(u'.') && text.endsWith(u'0')) {
        text.chop(1);
    }
    if (text.endsWith(u'.')) {
        text.chop(1);
    }
    // -0.0004 is printed as "-0.000" and trimmed to "-0" before this line drops the sign.
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

}  // namespace quenwick::app
