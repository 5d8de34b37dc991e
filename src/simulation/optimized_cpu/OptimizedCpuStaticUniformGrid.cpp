/*
 * Sorts fixed boxes into several uniform grids of doubling cell size, so that a query reads one
 * cell instead of walking a tree. Building picks the smallest cell size that fits the cell limit,
 * then lists each box in every cell its widened bounds touch. A query picks the first level whose
 * half cell covers its reach and returns the list of the cell holding its centre. The widening at
 * build and the level choice at query depend on each other: together they ensure that no
 * overlapping box is missed. All levels share one origin, and both sides must use the same cell
 * numbering.
 */
#include "simulation/optimized_cpu/OptimizedCpuStaticUniformGrid.h"

#include <bit>
#include <cmath>
#include <limits>
#include <new>
#include <utility>

namespace optimized_cpu_static_uniform_grid_detail {

constexpr double Binary32Epsilon = 1.1920928955078125e-07;
// Offsets into a level's entries are stored as u32, so the total number of postings has to fit
// one.
constexpr u64 MaximumPostingCount = 4294967295ull;
constexpr double MaximumDimension = 4294967294.0;

// By encoding, so an unusable box raises no status flag.
inline bool IsFiniteFloat(float value)
{
    // An exponent field with all bits set marks an infinity or a NaN.
    return (std::bit_cast<u32>(value) & 0x7F800000u) != 0x7F800000u;
}

inline bool IsUsableBounds(const GmBoxAligned& box)
{
    const GmVec3& c = box.center;
    const GmVec3& h = box.halfExtents;
    // The finite checks come first, so the ordered compares are never reached with a NaN. A zero
    // extent is accepted.
    return IsFiniteFloat(c.x) && IsFiniteFloat(c.y) && IsFiniteFloat(c.z) && IsFiniteFloat(h.x) && IsFiniteFloat(h.y)
        && IsFiniteFloat(h.z) && h.x >= 0.0f && h.y >= 0.0f && h.z >= 0.0f;
}

// Covers the rounding error of the caller's single-precision overlap test.
// Inline, as Component below: the library is position-independent, so a
// helper of external linkage stays a call on the per-query path.
inline double RoundingSlack(double center, double halfExtent)
{
    // For a centre of 100 and a half extent of 1 this gives about 0.0000097 times ten, or 9.7e-5.
    // The added 1 keeps the slack above zero even for a point at the origin.
    return (8.0 * Binary32Epsilon) * ((std::fabs(center) + halfExtent) + 1.0);
}

double Minimum(double center, double halfExtent)
{
    return (center - halfExtent) - RoundingSlack(center, halfExtent);
}

double Maximum(double center, double halfExtent)
{
    return (center + halfExtent) + RoundingSlack(center, halfExtent);
}

// 0 means the span does not fit.
u32 DimensionFor(double span, double inverseCellSize)
{
    // A span of 10.2 with cells of 4 gives 2.55, rounded up to 3. The negated compare also turns a
    // NaN into 0, and a span shorter than one cell still gets one.
    const double cells = std::ceil(span * inverseCellSize);
    if (!(cells >= 0.0) || cells > MaximumDimension) {
        return 0;
    }
    return cells < 1.0 ? 1u : static_cast<u32>(cells);
}

bool ProductFits(u32 x, u32 y, u32 z, u32 maximum, u64& product)
{
    u64 exact = 0;
    // The product of two u32 values always fits in 64 bits, so only the multiplication by z needs
    // the overflow check. On failure product is left as it was.
    if (__builtin_mul_overflow(static_cast<u64>(x) * y, static_cast<u64>(z), &exact) || exact == 0
        || exact > maximum) {
        return false;
    }
    product = exact;
    return true;
}

u32 Coordinate(double value, double origin, double inverseCellSize, u32 dimension)
{
    double cell = std::floor((value - origin) * inverseCellSize);
    const double last = static_cast<double>(dimension - 1);
    // Values beyond either end go to the edge cell. With three cells of size 2 from origin 0, the
    // value 6 gives cell 3 and is pulled back to 2. The negated compare that follows also sends a
    // NaN to 0.
    if (cell > last) {
        cell = last;
    }
    if (!(cell >= 0.0)) {
        cell = 0.0;
    }
    return static_cast<u32>(cell);
}

inline double Component(const GmVec3& v, int axis)
{
    return static_cast<double>(axis == 0 ? v.x : axis == 1 ? v.y : v.z);
}

// The cell of a query centre t cells from the origin, clamped to the grid.
inline u32 CellOf(double t, u32 dimension)
{
    // Both ends are handled before the cast, because converting a double outside the u32 range is
    // undefined. What remains is positive, so truncation equals floor.
    if (t <= 0.0) {
        return 0;
    }
    if (t >= static_cast<double>(dimension)) {
        return dimension - 1;
    }
    return static_cast<u32>(t);
}

// Both ends are inclusive: first 1 and last 3 on an axis cover three cells.
struct CellRange {
    u32 first[3];
    u32 last[3];

    u64 CellCount() const
    {
        return static_cast<u64>(last[0] - first[0] + 1) * (last[1] - first[1] + 1) * (last[2] - first[2] + 1);
    }
};

}  // namespace optimized_cpu_static_uniform_grid_detail

bool OptimizedCpuStaticUniformGrid::TryBuild(const std::vector<Entry>& entries, std::size_t sourceCount,
                                             u32 maximumCellCount) noexcept
{
    namespace detail = optimized_cpu_static_uniform_grid_detail;
    // Clearing first means that each early return below leaves the grid empty rather than holding
    // the former boxes.
    Clear();
    if (entries.empty() || sourceCount == 0 || maximumCellCount == 0 || sourceCount > 4294967295ull) {
        return false;
    }
    double lowest[3] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::infinity()};
    double highest[3] = {-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity()};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        // Gaps are allowed but repeats are not: 2, 5, 9 passes and 2, 2 fails. The fill below
        // keeps the order of the entries, so this check is what makes each cell's list ascending
        // without a sort.
        if (entry.sourceIndex >= sourceCount || !detail::IsUsableBounds(entry.bounds)
            || (i > 0 && entry.sourceIndex <= entries[i - 1].sourceIndex)) {
            return false;
        }
        for (int axis = 0; axis < 3; ++axis) {
            const double c = detail::Component(entry.bounds.center, axis);
            const double h = detail::Component(entry.bounds.halfExtents, axis);
            lowest[axis] = std::fmin(lowest[axis], detail::Minimum(c, h));
            highest[axis] = std::fmax(highest[axis], detail::Maximum(c, h));
        }
    }
    double span[3];
    for (int axis = 0; axis < 3; ++axis) {
        span[axis] = highest[axis] - lowest[axis];
        if (!std::isfinite(span[axis])) {
            return false;
        }
    }

    // The cell size doubles from 1 until the finest level fits. Spans of 100, 10 and 100 with a
    // limit of 1000 need 100000, 12500 and 1875 cells at sizes 1, 2 and 4, then 13 * 2 * 13 = 338
    // at size 8. Powers of two also keep the inverse exact, and the finite check ends the loop.
    double base = 1.0;
    for (;;) {
        const double inverse = 1.0 / base;
        const u32 x = detail::DimensionFor(span[0], inverse);
        const u32 y = detail::DimensionFor(span[1], inverse);
        const u32 z = detail::DimensionFor(span[2], inverse);
        u64 product = 0;
        if (x != 0 && y != 0 && z != 0 && detail::ProductFits(x, y, z, maximumCellCount, product)) {
            break;
        }
        base *= 2.0;
        if (!std::isfinite(base)) {
            return false;
        }
    }

    try {
        // Levels are built in a local vector and moved into the grid only once all are complete,
        // so a failed allocation can't leave a partial set behind.
        std::vector<LooseLevel> levels;
        levels.reserve(LooseLevelCount);
        std::vector<detail::CellRange> ranges(entries.size());
        for (std::size_t i = 0; i < LooseLevelCount; ++i) {
            LooseLevel level;
            // A base of 8 gives levels of 8, 16, 32, 64, 128 and 256. The query relies on this
            // ascending order.
            level.cellSize = std::ldexp(base, static_cast<int>(i));
            level.inverseCellSize = 1.0 / level.cellSize;
            level.dimensionX = detail::DimensionFor(span[0], level.inverseCellSize);
            level.dimensionY = detail::DimensionFor(span[1], level.inverseCellSize);
            level.dimensionZ = detail::DimensionFor(span[2], level.inverseCellSize);
            u64 cellCount = 0;
            if (level.dimensionX == 0 || level.dimensionY == 0 || level.dimensionZ == 0
                || !detail::ProductFits(level.dimensionX, level.dimensionY, level.dimensionZ, maximumCellCount,
                                        cellCount)) {
                Clear();
                return false;
            }
            const double halfCell = level.cellSize * 0.5;
            const u32 dimensions[3] = {level.dimensionX, level.dimensionY, level.dimensionZ};
            // One more offset than cells, so the end of the last cell can be read like that of the
            // others.
            level.offsets.assign(static_cast<std::size_t>(cellCount) + 1, 0u);

            u64 postingCount = 0;
            for (std::size_t e = 0; e < entries.size(); ++e) {
                detail::CellRange& range = ranges[e];
                for (int axis = 0; axis < 3; ++axis) {
                    const double c = detail::Component(entries[e].bounds.center, axis);
                    const double h = detail::Component(entries[e].bounds.halfExtents, axis);
                    // Widening by half a cell is what lets a query read a single cell. With cells
                    // of 4 from origin 0, a box from 5 to 7 is widened to 3 to 9 and listed in
                    // cells 0 to 2, slack aside.
                    range.first[axis] = detail::Coordinate(detail::Minimum(c, h) - halfCell, lowest[axis],
                                                           level.inverseCellSize, dimensions[axis]);
                    range.last[axis] = detail::Coordinate(detail::Maximum(c, h) + halfCell, lowest[axis],
                                                          level.inverseCellSize, dimensions[axis]);
                }
                postingCount += range.CellCount();
                // Checked before this entry's cells are counted, so the u32 counters below can't
                // wrap.
                if (postingCount > detail::MaximumPostingCount) {
                    Clear();
                    return false;
                }
                for (u32 z = range.first[2]; z <= range.last[2]; ++z) {
                    for (u32 y = range.first[1]; y <= range.last[1]; ++y) {
                        for (u32 x = range.first[0]; x <= range.last[0]; ++x) {
                            // x runs fastest, then y, then z. The fill pass and the query repeat
                            // this formula, so all three must change together.
                            const std::size_t cell =
                                (static_cast<std::size_t>(z) * level.dimensionY + y) * level.dimensionX + x;
                            // The count is kept one slot ahead of its cell, so the running sum
                            // below turns it into start offsets in place.
                            ++level.offsets[cell + 1];
                        }
                    }
                }
            }
            // Counts of 2, 0 and 3 are held as 0, 2, 0, 3 and become 0, 2, 2, 5: cell 1 is empty
            // and cell 2 owns entries 2 to 4.
            for (std::size_t c = 0; c < cellCount; ++c) {
                level.offsets[c + 1] += level.offsets[c];
            }

            level.entries.resize(static_cast<std::size_t>(postingCount));
            // Each cell's write position starts at its offset. It advances in a copy because the
            // offsets themselves must survive for queries.
            std::vector<u32> cursors(level.offsets.begin(), level.offsets.end() - 1);
            for (std::size_t e = 0; e < entries.size(); ++e) {
                const detail::CellRange& range = ranges[e];
                for (u32 z = range.first[2]; z <= range.last[2]; ++z) {
                    for (u32 y = range.first[1]; y <= range.last[1]; ++y) {
                        for (u32 x = range.first[0]; x <= range.last[0]; ++x) {
                            const std::size_t cell =
                                (static_cast<std::size_t>(z) * level.dimensionY + y) * level.dimensionX + x;
                            level.entries[cursors[cell]++] = entries[e].sourceIndex;
                        }
                    }
                }
            }
            levels.push_back(std::move(level));
        }
        // The origin must be the same lowest corner the cell ranges were measured from, or queries
        // would land in the wrong cells.
        originX_ = lowest[0];
        originY_ = lowest[1];
        originZ_ = lowest[2];
        looseLevels_ = std::move(levels);
        return true;
    } catch (const std::bad_alloc&) {
        Clear();
        return false;
    }
}

void OptimizedCpuStaticUniformGrid::Clear() noexcept
{
    originX_ = 0.0;
    originY_ = 0.0;
    originZ_ = 0.0;
    looseLevels_.clear();
}

// If a box overlaps the query, its bounds come within the query's reach of the query's centre on
// every axis. The chosen level's half cell is at least that reach, so the widened box contains the
// centre and is listed in its cell.
bool OptimizedCpuStaticUniformGrid::DirectCandidateSpan(const GmBoxAligned& query, CandidateSpan* result) const noexcept
{
    namespace detail = optimized_cpu_static_uniform_grid_detail;
    if (result == nullptr || looseLevels_.empty() || !detail::IsUsableBounds(query)) {
        return false;
    }
    // Axis by axis without a loop: this runs once per mesh query. The bounds
    // are finite with non-negative extents, so a compare is the maximum.
    const double cx = static_cast<double>(query.center.x);
    const double cy = static_cast<double>(query.center.y);
    const double cz = static_cast<double>(query.center.z);
    const double hx = static_cast<double>(query.halfExtents.x);
    const double hy = static_cast<double>(query.halfExtents.y);
    const double hz = static_cast<double>(query.halfExtents.z);
    // Cells are cubes, so the axis with the longest reach decides the level for all three.
    double required = 0.0;
    const double reachX = hx + detail::RoundingSlack(cx, hx);
    required = reachX > required ? reachX : required;
    const double reachY = hy + detail::RoundingSlack(cy, hy);
    required = reachY > required ? reachY : required;
    const double reachZ = hz + detail::RoundingSlack(cz, hz);
    required = reachZ > required ? reachZ : required;
    const LooseLevel* chosen = nullptr;
    for (const LooseLevel& level : looseLevels_) {
        // The first level that fits has the smallest cells and so the least widening. With levels
        // from 1 to 32, a reach of 3 needs cells of at least 6 and takes level 8; a reach above 16
        // finds none and returns false.
        if (level.cellSize * 0.5 >= required) {
            chosen = &level;
            break;
        }
    }
    if (chosen == nullptr) {
        return false;
    }
    const double inverse = chosen->inverseCellSize;
    // A centre outside the grid is clamped to the edge cell. Boxes were clamped the same way at
    // build, so one whose widened bounds extend past the edge is listed there too.
    const u32 x = detail::CellOf((cx - originX_) * inverse, chosen->dimensionX);
    const u32 y = detail::CellOf((cy - originY_) * inverse, chosen->dimensionY);
    const u32 z = detail::CellOf((cz - originZ_) * inverse, chosen->dimensionZ);
    const std::size_t cell = (static_cast<std::size_t>(z) * chosen->dimensionY + y) * chosen->dimensionX + x;
    const u32 begin = chosen->offsets[cell];
    const std::size_t size = chosen->offsets[cell + 1] - begin;
    // The result is first written here, after the last return of false. The pointer leads into the
    // level's own storage, not to a copy.
    result->size = size;
    result->data = size == 0 ? nullptr : chosen->entries.data() + begin;
    return true;
}
