#pragma once

#include "viewer/batches/StaticVertexMath.h"
#include "viewer/batches/StaticVisualBatch.h"

#include <cstdint>
#include <vector>

// Cutting ground polygons in the scaled (U, V) plane of their dominant axis.
namespace quenwick::viewer::polygon_clipping {

using Polygon = std::vector<StaticVisualVertex>;

struct Point2 {
    float u = 0.0f;
    float v = 0.0f;
};
using Outline = std::vector<Point2>;

enum class Coordinate : std::uint8_t { U, V };

Point2 ScaledPoint(static_vertex_math::Axis axis, float scale, const StaticVisualVertex& vertex);

// Keeps the part whose scaled coordinate is at least (keepAbove) or at most the bound.
Polygon clipPolygonToCellBound(const Polygon& polygon, static_vertex_math::Axis axis, Coordinate coordinate,
                               float scale, float bound, bool keepAbove);

// Keeps the part left of the directed edge a to b (inside) or right of it.
Polygon clipPolygonToEdge(const Polygon& polygon, static_vertex_math::Axis axis, float scale, Point2 a, Point2 b,
                          bool inside);

// The pieces of the polygon outside the outline.
std::vector<Polygon> SubtractOutline(const Polygon& polygon, Outline outline, static_vertex_math::Axis axis,
                                     float scale);

// Drops near-duplicate and collinear vertices.
void CleanPolygon(Polygon& polygon, static_vertex_math::Axis axis, float scale);

Outline OutlineOf(const Polygon& polygon, static_vertex_math::Axis axis, float scale);
// Half the shoelace sum: positive counter-clockwise.
float SignedArea(const Outline& outline);

// The quarter turn, 0 to 3, of a cell's texture: the same in every build.
std::uint32_t CellTextureRotation(std::int64_t iu, std::int64_t iv, std::uint32_t axisCode);

}  // namespace quenwick::viewer::polygon_clipping
