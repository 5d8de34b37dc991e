/*
 * Brings a mesh instance into world space and cuts its triangles along a square grid, one piece
 * per triangle and cell. TileGroundInstance feeds a Tiler, whose Triangle picks the projection and
 * the cells, and whose Cell clips, subtracts ground already drawn, cleans, and hands the rest to
 * Emit. Pieces that take part in overlap removal gather inside the Tiler until its Finish. Since
 * later instances are cut by earlier ones, the order in which instances are passed decides whose
 * vertices remain.
 */
#include "viewer/batches/GroundTiling.h"

#include "viewer/batches/PolygonClipping.h"

#include <algorithm>
#include <cmath>

namespace quenwick::viewer::ground_tiling {

namespace ground_tiling_detail {

namespace math = static_vertex_math;
namespace clip = polygon_clipping;
using batch_accumulation::BatchAccumulator;
using batch_accumulation::CellKey;
using batch_accumulation::CellMap;
using batch_accumulation::StoredPiece;

// Cell indices along one coordinate, both ends included.
struct CellRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
};

// Finds the cells that three scaled coordinates span. Both ends are pulled inward by 1e-5, so a
// triangle that merely touches a grid line does not claim the cell beyond it: 2.0 to 3.0 gives
// cell 2 alone, not 2 and 3.
CellRange RangeOf(float a, float b, float c)
{
    const float low = std::min({a, b, c});
    const float high = std::max({a, b, c});
    CellRange range{static_cast<std::int64_t>(std::floor(low + 1e-5f)),
                    static_cast<std::int64_t>(std::floor(high - 1e-5f))};
    // A span thinner than the two margins can turn the range around. With all three at 3.0 the
    // ends come out as 3 and 2, and the midpoint then picks cell 3, so at least one cell is
    // visited.
    if (range.last < range.first) {
        range.first = range.last = static_cast<std::int64_t>(std::floor((low + high) * 0.5f));
    }
    return range;
}

clip::Outline ToOutline(const std::vector<std::array<float, 2>>& points)
{
    clip::Outline outline;
    outline.reserve(points.size());
    for (const auto& point : points) {
        outline.push_back({point[0], point[1]});
    }
    return outline;
}

// Writes a cleaned polygon as a fan, its texture placed inside its cell.
void Emit(const clip::Polygon& polygon, math::Axis axis, float scale, std::int64_t iu, std::int64_t iv,
          std::uint32_t rotation, BatchAccumulator& batch)
{
    // Taken before the first append, so that the fan's indices count from this polygon's own first
    // vertex.
    const auto base = static_cast<std::uint32_t>(batch.VertexCount());
    const math::Vec3 u = math::UDirection(axis);
    const math::Vec3 v = math::VDirection(axis);
    for (StaticVisualVertex vertex : polygon) {
        // Interpolation while clipping can shorten normals, and the tangent below is built from
        // this one.
        vertex.normal = math::SafeNormalizeNormal(vertex.normal);
        const clip::Point2 point = clip::ScaledPoint(axis, scale, vertex);
        // Position inside the cell, about 0 to 1 on both coordinates.
        const float lu = point.u - static_cast<float>(iu);
        const float lv = point.v - static_cast<float>(iv);
        math::Vec3 reference;
        // Each case turns the texture by a further quarter and sets reference to the direction in
        // which the first texture coordinate grows, so tangent and texture stay in step. With
        // rotation 1, the point (0.25, 0.5) gets (0.5, 0.25), and its first coordinate grows as v
        // falls, hence -v. A change to one of the two needs the matching change to the other.
        switch (rotation) {
        case 0:
            vertex.uv0 = {lu, lv};
            reference = u;
            break;
        case 1:
            vertex.uv0 = {1.0f - lv, lu};
            reference = math::Scale(v, -1.0f);
            break;
        case 2:
            vertex.uv0 = {1.0f - lu, 1.0f - lv};
            reference = math::Scale(u, -1.0f);
            break;
        default:
            vertex.uv0 = {lv, 1.0f - lu};
            reference = v;
            break;
        }
        vertex.tangent = math::TangentFromReference(reference, vertex.normal);
        batch.AppendVertex(vertex);
    }
    // A fan around the first corner, which suits convex polygons: four corners give (0, 1, 2) and
    // (0, 2, 3).
    for (std::uint32_t j = 2; j < polygon.size(); ++j) {
        batch.AppendIndex(base);
        batch.AppendIndex(base + j - 1);
        batch.AppendIndex(base + j);
    }
}

// Cuts the triangles of one instance. Use one Tiler per instance and call Finish once after the
// last triangle, as its cells are moved out there.
class Tiler {
public:
    Tiler(float scale, BatchAccumulator& batch, CellMap* clipCells)
        : scale_(scale), batch_(batch), clipCells_(clipCells)
    {
    }

    void Triangle(const StaticVisualVertex& a, const StaticVisualVertex& b, const StaticVisualVertex& c)
    {
        // The summed normals choose one projection for the whole triangle, so all its cells lie in
        // the same grid.
        const math::Vec3 n = math::Add(math::Add(a.normal, b.normal), c.normal);
        const math::Axis axis = math::DominantAxis(n);
        const clip::Point2 pa = clip::ScaledPoint(axis, scale_, a);
        const clip::Point2 pb = clip::ScaledPoint(axis, scale_, b);
        const clip::Point2 pc = clip::ScaledPoint(axis, scale_, c);
        const CellRange us = RangeOf(pa.u, pb.u, pc.u);
        const CellRange vs = RangeOf(pa.v, pb.v, pc.v);
        for (std::int64_t iu = us.first; iu <= us.last; ++iu) {
            for (std::int64_t iv = vs.first; iv <= vs.last; ++iv) {
                // Each cell receives its own copy of the whole triangle and cuts it down
                // independently. The ranges cover the triangle's bounding rectangle, so some cells
                // may end up with nothing.
                Cell({a, b, c}, n, axis, iu, iv);
            }
        }
    }

    // Pieces of one instance never cut each other: they join the batch's
    // cells only when the instance is done.
    void Finish()
    {
        if (clipCells_ == nullptr) {
            return;
        }
        for (auto& [key, pieces] : instanceCells_) {
            std::vector<StoredPiece>& stored = (*clipCells_)[key];
            stored.insert(stored.end(), std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
        }
    }

private:
    void Cell(clip::Polygon piece, const math::Vec3& n, math::Axis axis, std::int64_t iu, std::int64_t iv)
    {
        const auto fu = static_cast<float>(iu);
        const auto fv = static_cast<float>(iv);
        // Four passes keep what lies between fu and fu + 1 and between fv and fv + 1. The bounds
        // are inclusive, so pieces in neighbouring cells meet without a gap.
        piece = clip::clipPolygonToCellBound(piece, axis, clip::Coordinate::U, scale_, fu, true);
        piece = clip::clipPolygonToCellBound(piece, axis, clip::Coordinate::U, scale_, fu + 1.0f, false);
        piece = clip::clipPolygonToCellBound(piece, axis, clip::Coordinate::V, scale_, fv, true);
        piece = clip::clipPolygonToCellBound(piece, axis, clip::Coordinate::V, scale_, fv + 1.0f, false);
        if (piece.size() <= 2) {
            return;
        }
        float low = 0.0f;
        float high = 0.0f;
        for (std::size_t i = 0; i < piece.size(); ++i) {
            const float h = math::Project(axis, piece[i].position).height;
            low = i == 0 ? h : std::min(low, h);
            high = i == 0 ? h : std::max(high, h);
        }
        const float height = (low + high) * 0.5f;
        // Only pieces level to within 0.001 along the projection axis take part in overlap
        // removal. Sloped ones are neither cut nor stored.
        const bool flat = high - low <= 0.001f;
        const auto axisCode = static_cast<std::uint32_t>(axis);
        const std::uint32_t rotation = clip::CellTextureRotation(iu, iv, axisCode);
        const CellKey key{axisCode, iu, iv};
        const bool removeOverlap = clipCells_ != nullptr && flat;

        std::vector<clip::Polygon> polygons{std::move(piece)};
        if (removeOverlap) {
            // Looks only in the batch's cells, not in instanceCells_, so this instance's own
            // pieces are not found here.
            if (const auto stored = clipCells_->find(key); stored != clipCells_->end()) {
                for (const StoredPiece& earlier : stored->second) {
                    // Heights 4.0 and 4.0005 count as the same ground, while 4.0 and 4.002 are
                    // separate layers and both stay.
                    if (std::fabs(earlier.height - height) > 0.001f) {
                        continue;
                    }
                    // Each earlier outline cuts what the previous ones left, so one piece may fall
                    // into several or vanish.
                    std::vector<clip::Polygon> remaining;
                    for (const clip::Polygon& polygon : polygons) {
                        for (clip::Polygon& part : clip::SubtractOutline(polygon, ToOutline(earlier.outline), axis,
                                                                         scale_)) {
                            remaining.push_back(std::move(part));
                        }
                    }
                    polygons = std::move(remaining);
                }
            }
            if (polygons.empty()) {
                return;
            }
        }
        for (clip::Polygon& polygon : polygons) {
            // Subtraction can leave doubled corners and slivers. They are removed before the
            // outline is taken, so the stored outline matches the emitted polygon.
            clip::CleanPolygon(polygon, axis, scale_);
            if (polygon.size() < 3) {
                continue;
            }
            const clip::Outline outline = clip::OutlineOf(polygon, axis, scale_);
            // The area is in cell units, where a full cell measures 1.
            if (std::fabs(clip::SignedArea(outline)) < 1e-5f) {
                continue;
            }
            if (removeOverlap) {
                // Flat pieces get the exact axis direction as their normal, on the side the
                // triangle's summed normal faces. The axis code serves as the component index
                // here, so the values of the Axis enumeration must keep matching x, y and z.
                math::Vec3 unit{0.0f, 0.0f, 0.0f};
                unit[axisCode] = 1.0f;
                if (math::Dot(unit, n) < 0.0f) {
                    unit = math::Scale(unit, -1.0f);
                }
                for (StaticVisualVertex& vertex : polygon) {
                    vertex.normal = unit;
                }
                StoredPiece stored{height, {}};
                for (const clip::Point2 point : outline) {
                    stored.outline.push_back({point.u, point.v});
                }
                instanceCells_[key].push_back(std::move(stored));
            }
            Emit(polygon, axis, scale_, iu, iv, rotation, batch_);
        }
    }

    // Cells per world unit.
    float scale_;
    BatchAccumulator& batch_;
    // Shared by the instances of a batch; null turns overlap removal off.
    CellMap* clipCells_;
    CellMap instanceCells_;
};

}  // namespace ground_tiling_detail

void TileGroundInstance(const std::vector<StaticVisualVertex>& prepared, const std::vector<std::uint32_t>& indices,
                        const static_vertex_math::WorldTransform& transform, float scale,
                        batch_accumulation::BatchAccumulator& batch, batch_accumulation::CellMap* clipCells)
{
    // Transforming first places the grid in the world rather than in the mesh, so cells of
    // different instances line up and their keys can be compared.
    std::vector<StaticVisualVertex> world;
    world.reserve(prepared.size());
    for (const StaticVisualVertex& vertex : prepared) {
        world.push_back(static_vertex_math::transformStaticVertex(vertex, transform));
    }
    ground_tiling_detail::Tiler tiler(scale, batch, clipCells);
    // An incomplete triple at the end is ignored, and a triangle with an index out of range is
    // skipped.
    for (std::size_t k = 0; k + 2 < indices.size(); k += 3) {
        const std::uint32_t a = indices[k];
        const std::uint32_t b = indices[k + 1];
        const std::uint32_t c = indices[k + 2];
        if (a >= world.size() || b >= world.size() || c >= world.size()) {
            continue;
        }
        tiler.Triangle(world[a], world[b], world[c]);
    }
    tiler.Finish();
    // Counts the instance even when nothing of it was left to draw.
    batch.CountInstance();
}

}  // namespace quenwick::viewer::ground_tiling
