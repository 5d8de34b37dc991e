#pragma once

#include "search/targets/CustomVolume.h"

#include <QtCore/QString>

#include <vector>

// A custom volume's outline in plane coordinates, closed by the edge from
// its last vertex back to the first, and its text forms.
namespace quenwick::app {

inline constexpr std::size_t kMaximumPolygonVertices = 256;
inline constexpr double kLargestCoordinate = 10000000.0;

// 3 to 256 vertices, finite coordinates within 1e7, no edge shorter than the
// tolerance, no vertex in line with its neighbours, no two edges without a
// shared vertex that touch or cross, and an area; either winding.
bool isValidPolygon(const std::vector<PlanePoint>& vertices);

// "u,v;u,v;...": pairs separated by ";" (empty pieces are skipped), the two
// numbers of a pair by ",". Empty when any pair is malformed or a number is
// not finite within 1e7; the vertex count is not checked here.
std::vector<PlanePoint> parsePolygonText(const QString& text);

// The canonical text: fifteen significant digits per number, no blanks.
QString formatPolygonText(const std::vector<PlanePoint>& vertices);

// A vertex coordinate as shown beside its handle: at most three decimals,
// no trailing zeros, never "-0".
QString formatCoordinateText(double value);

}  // namespace quenwick::app
