/*
 * Builds a binary tree over fixed boxes with binned surface-area splits, then reports which of
 * those boxes overlap a query box. TryBuild checks the entries, fills a local hierarchy through
 * the recursive builder and moves it into place once it is complete. The builder reorders one
 * shared primitive array in place, so each node covers a contiguous range and a leaf needs just a
 * start and a count. CandidateSpanFor walks the nodes with an explicit stack and writes to scratch
 * vectors owned by the hierarchy, which the returned span points into.
 */
#include "simulation/optimized_cpu/OptimizedCpuStaticBvh.h"

#include "simulation/optimized_cpu/OptimizedCpuStaticBounds.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <new>
#include <utility>

namespace optimized_cpu_static_bvh_detail {

// By encoding, so an unusable box raises no status flag.
bool IsFiniteFloat(float value)
{
    // An exponent field of all ones means infinity or NaN. The mask drops sign and mantissa, so
    // negative infinity, 0xFF800000, also becomes 0x7F800000 and is refused.
    return (std::bit_cast<u32>(value) & 0x7F800000u) != 0x7F800000u;
}

bool IsUsableBounds(const GmBoxAligned& box)
{
    const GmVec3& c = box.center;
    const GmVec3& h = box.halfExtents;
    // The finiteness tests come first, so the ordered comparisons never see a NaN. Zero half
    // extents pass, which admits points and flat boxes.
    return IsFiniteFloat(c.x) && IsFiniteFloat(c.y) && IsFiniteFloat(c.z) && IsFiniteFloat(h.x) && IsFiniteFloat(h.y)
        && IsFiniteFloat(h.z) && h.x >= 0.0f && h.y >= 0.0f && h.z >= 0.0f;
}

double Component(const GmVec3& v, int axis)
{
    return static_cast<double>(axis == 0 ? v.x : axis == 1 ? v.y : v.z);
}

// A box accumulated in double precision.
struct DoubleBounds {
    // Starting inverted lets the first Include replace both ends without a special case:
    // min(+infinity, x) is x.
    double minimum[3] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::infinity()};
    double maximum[3] = {-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity()};
    bool valid = false;

    void Include(const GmBoxAligned& box)
    {
        for (int axis = 0; axis < 3; ++axis) {
            const double c = Component(box.center, axis);
            const double h = Component(box.halfExtents, axis);
            // The operands are floats widened to double, so even two of the largest floats, about
            // 3.4e38 each, add up without overflow.
            minimum[axis] = std::min(minimum[axis], c - h);
            maximum[axis] = std::max(maximum[axis], c + h);
        }
        valid = true;
    }

    // Used for box centres: boxes of different sizes sharing one centre give a zero span here,
    // which tells the builder that no plane can part them.
    void IncludePoint(const GmVec3& point)
    {
        for (int axis = 0; axis < 3; ++axis) {
            const double p = Component(point, axis);
            minimum[axis] = std::min(minimum[axis], p);
            maximum[axis] = std::max(maximum[axis], p);
        }
        valid = true;
    }

    void Include(const DoubleBounds& other)
    {
        // Merging an empty bin must not set valid, or a run of empty bins would pass for a real
        // box.
        if (!other.valid) {
            return;
        }
        for (int axis = 0; axis < 3; ++axis) {
            minimum[axis] = std::min(minimum[axis], other.minimum[axis]);
            maximum[axis] = std::max(maximum[axis], other.maximum[axis]);
        }
        valid = true;
    }

    double SurfaceArea() const
    {
        if (!valid) {
            return 0.0;
        }
        const double x = std::max(maximum[0] - minimum[0], 0.0);
        const double y = std::max(maximum[1] - minimum[1], 0.0);
        const double z = std::max(maximum[2] - minimum[2], 0.0);
        // A 2 by 3 by 4 box gives 2 * (6 + 12 + 8) = 52; a flat 2 by 3 box still counts both
        // faces, 12.
        return 2.0 * ((x * y + y * z) + z * x);
    }
};

// One slice of the centre span along an axis. The bounds cover whole boxes, not just their
// centres, so neighbouring bins may overlap.
struct Bin {
    DoubleBounds bounds;
    u32 count = 0;
};

// Maps a centre to one of the 32 equal slices of the centre span. With minimum 10 and span 8,
// centre 13 gives 0.375 * 32 = 12, so bin 12; centre 18, the far end, gives 32 and is clamped to
// bin 31.
u32 BinFor(double center, double minimum, double inverseSpan)
{
    const double scaled = ((center - minimum) * inverseSpan) * static_cast<double>(OptimizedCpuStaticBvh::BinCount);
    // Written as a negation so that NaN also lands in bin 0; converting NaN to u32 would be
    // undefined.
    if (!(scaled > 0.0)) {
        return 0;
    }
    if (scaled >= static_cast<double>(OptimizedCpuStaticBvh::BinCount)) {
        return OptimizedCpuStaticBvh::BinCount - 1;
    }
    return static_cast<u32>(scaled);
}

// The nearest float at or above the value.
float RoundExtentOutward(double value)
{
    const float rounded = static_cast<float>(value);
    // The conversion may round down: 0.7 becomes about 0.69999999 and has to be stepped up one
    // float, or the box would lose a sliver. An infinite result is returned as it is.
    if (!std::isfinite(rounded) || static_cast<double>(rounded) >= value) {
        return rounded;
    }
    return std::nextafter(rounded, std::numeric_limits<float>::infinity());
}

// Encloses the double-precision box exactly: centre to nearest, half extents
// rounded outward from that centre.
GmBoxAligned ToConservativeBox(const DoubleBounds& bounds)
{
    float center[3];
    float extent[3];
    for (int axis = 0; axis < 3; ++axis) {
        center[axis] = static_cast<float>((bounds.minimum[axis] + bounds.maximum[axis]) * 0.5);
        const double c = static_cast<double>(center[axis]);
        // Rounding the centre moves it towards one face, so the farther face sets the extent. For
        // 16777216 to 16777218 the middle, 16777217, rounds to 16777216 as a float, and the extent
        // becomes 2 where half the width would be 1.
        extent[axis] = RoundExtentOutward(std::max(std::fabs(c - bounds.minimum[axis]), std::fabs(bounds.maximum[axis] - c)));
    }
    return {{center[0], center[1], center[2]}, {extent[0], extent[1], extent[2]}};
}

}  // namespace optimized_cpu_static_bvh_detail

// The recursive build, kept apart from the queries.
struct OptimizedCpuStaticBvhBuilder {
    using Primitive = OptimizedCpuStaticBvh::Primitive;
    using Node = OptimizedCpuStaticBvh::Node;

    OptimizedCpuStaticBvh& bvh;

    // Builds the subtree over primitives [begin, end) and returns its node index. The range must
    // not be empty; TryBuild refuses empty input and both ways of splitting leave something on
    // each side. A node is appended before its children, which puts the root at index 0, where
    // queries start.
    u32 BuildNode(u32 begin, u32 end, u32 depth)
    {
        namespace detail = optimized_cpu_static_bvh_detail;
        const u32 nodeIndex = static_cast<u32>(bvh.nodes_.size());
        bvh.nodes_.emplace_back();
        std::vector<Primitive>& primitives = bvh.primitives_;

        detail::DoubleBounds rangeBounds;
        detail::DoubleBounds centroidBounds;
        for (u32 i = begin; i < end; ++i) {
            rangeBounds.Include(primitives[i].bounds);
            centroidBounds.IncludePoint(primitives[i].bounds.center);
        }
        // Node fields are written through the index, not a held reference, because the recursive
        // calls append to the same vector.
        bvh.nodes_[nodeIndex].bounds = detail::ToConservativeBox(rangeBounds);

        const u32 count = end - begin;
        if (count <= OptimizedCpuStaticBvh::LeafPrimitiveCount) {
            bvh.nodes_[nodeIndex].begin = begin;
            bvh.nodes_[nodeIndex].count = count;
            return nodeIndex;
        }

        // The cost to beat is that of testing every primitive in the range. Eight boxes in a
        // parent of area 100, split into two groups of four with area 30 each, cost 1 + (120 +
        // 120) / 100 = 3.4, well under 8.
        double bestCost = static_cast<double>(count);
        int bestAxis = -1;
        u32 bestSplit = 0;
        const double parentArea = rangeBounds.SurfaceArea();
        for (int axis = 0; axis < 3; ++axis) {
            const double minimum = centroidBounds.minimum[axis];
            const double span = centroidBounds.maximum[axis] - minimum;
            // A zero span means all centres agree on this axis, and its inverse would be infinite.
            if (!(span > 0.0) || !std::isfinite(span)) {
                continue;
            }
            const double inverseSpan = 1.0 / span;
            std::array<detail::Bin, OptimizedCpuStaticBvh::BinCount> bins{};
            for (u32 i = begin; i < end; ++i) {
                detail::Bin& bin =
                    bins[detail::BinFor(detail::Component(primitives[i].bounds.center, axis), minimum, inverseSpan)];
                ++bin.count;
                bin.bounds.Include(primitives[i].bounds);
            }
            std::array<detail::DoubleBounds, OptimizedCpuStaticBvh::BinCount> prefix;
            std::array<u32, OptimizedCpuStaticBvh::BinCount> prefixCount{};
            std::array<detail::DoubleBounds, OptimizedCpuStaticBvh::BinCount> suffix;
            std::array<u32, OptimizedCpuStaticBvh::BinCount> suffixCount{};
            // Two sweeps tabulate the bounds and counts of bins 0 to b and of bins b to 31, so
            // each split below is costed from two lookups instead of a new pass over the
            // primitives.
            detail::DoubleBounds running;
            u32 runningCount = 0;
            for (u32 b = 0; b < OptimizedCpuStaticBvh::BinCount; ++b) {
                running.Include(bins[b].bounds);
                runningCount += bins[b].count;
                prefix[b] = running;
                prefixCount[b] = runningCount;
            }
            running = {};
            runningCount = 0;
            for (u32 b = OptimizedCpuStaticBvh::BinCount; b-- > 0;) {
                running.Include(bins[b].bounds);
                runningCount += bins[b].count;
                suffix[b] = running;
                suffixCount[b] = runningCount;
            }
            // Split s puts bins 0 to s on the left and the rest on the right, so the last bin
            // cannot be a split.
            for (u32 s = 0; s + 1 < OptimizedCpuStaticBvh::BinCount; ++s) {
                const u32 leftCount = prefixCount[s];
                const u32 rightCount = suffixCount[s + 1];
                if (leftCount == 0 || rightCount == 0) {
                    continue;
                }
                const double weighted = prefix[s].SurfaceArea() * static_cast<double>(leftCount)
                                        + suffix[s + 1].SurfaceArea() * static_cast<double>(rightCount);
                // Boxes lying along one line have no surface area, so the larger side's count
                // replaces the ratio: six primitives split three and three cost 4.
                const double cost = parentArea > 0.0
                                        ? 1.0 + weighted / parentArea
                                        : 1.0 + static_cast<double>(std::max(leftCount, rightCount));
                // The strict comparison keeps the earliest axis and split on a tie, so equal input
                // gives an equal tree.
                if (cost < bestCost) {
                    bestCost = cost;
                    bestAxis = axis;
                    bestSplit = s;
                }
            }
        }

        u32 middle = begin;
        if (depth < OptimizedCpuStaticBvh::MaximumBuildDepth && bestAxis >= 0) {
            const double minimum = centroidBounds.minimum[bestAxis];
            // The same minimum and inverse span as in the binning pass make BinFor repeat its
            // answers, so the partition matches the counts that were costed and neither side is
            // empty.
            const double inverseSpan = 1.0 / (centroidBounds.maximum[bestAxis] - minimum);
            const auto first = primitives.begin() + begin;
            const auto last = primitives.begin() + end;
            const auto partition = std::stable_partition(first, last, [&](const Primitive& primitive) {
                return detail::BinFor(detail::Component(primitive.bounds.center, bestAxis), minimum, inverseSpan)
                       <= bestSplit;
            });
            middle = begin + static_cast<u32>(partition - first);
        }
        // Reached when no split beat the plain range cost or the depth limit has passed. Halving
        // the sorted range still makes progress with identical boxes: nine primitives become four
        // and five.
        if (middle == begin || middle == end) {
            int axis = 0;
            double widest = centroidBounds.maximum[0] - centroidBounds.minimum[0];
            for (int candidate = 1; candidate < 3; ++candidate) {
                const double span = centroidBounds.maximum[candidate] - centroidBounds.minimum[candidate];
                if (span > widest) {
                    widest = span;
                    axis = candidate;
                }
            }
            middle = begin + count / 2;
            std::stable_sort(primitives.begin() + begin, primitives.begin() + end,
                             [axis](const Primitive& a, const Primitive& b) {
                                 const double ca = detail::Component(a.bounds.center, axis);
                                 const double cb = detail::Component(b.bounds.center, axis);
                                 if (ca != cb) {
                                     return ca < cb;
                                 }
                                 // Source indices are unique, so this settles the order of equal
                                 // centres completely.
                                 return a.sourceIndex < b.sourceIndex;
                             });
        }
        const u32 left = BuildNode(begin, middle, depth + 1);
        const u32 right = BuildNode(middle, end, depth + 1);
        bvh.nodes_[nodeIndex].left = left;
        bvh.nodes_[nodeIndex].right = right;
        return nodeIndex;
    }
};

bool OptimizedCpuStaticBvh::TryBuild(const std::vector<Entry>& entries, std::size_t sourceCount) noexcept
{
    namespace detail = optimized_cpu_static_bvh_detail;
    Clear();
    if (entries.empty() || sourceCount == 0 || sourceCount > 4294967295ull) {
        return false;
    }
    try {
        OptimizedCpuStaticBvh fresh;
        fresh.primitives_.reserve(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const Entry& entry = entries[i];
            // Strictly rising indices below sourceCount also cap the number of entries at
            // sourceCount, so the later casts to u32 lose nothing, and no index can be reported
            // twice by a query.
            if (entry.sourceIndex >= sourceCount || !detail::IsUsableBounds(entry.bounds)
                || (i > 0 && entry.sourceIndex <= entries[i - 1].sourceIndex)) {
                return false;
            }
            fresh.primitives_.push_back({entry.sourceIndex, entry.bounds});
        }
        // Every leaf holds at least one primitive and interior nodes have two children, so n
        // entries need at most 2n - 1 nodes.
        fresh.nodes_.reserve(2 * entries.size());
        fresh.candidateIndices_.reserve(entries.size());
        // Past the depth limit every split halves its range, so the stack never
        // holds more than the limit plus the bits of a 32-bit count.
        fresh.traversalStack_.reserve(MaximumBuildDepth + 34);
        OptimizedCpuStaticBvhBuilder builder{fresh};
        builder.BuildNode(0, static_cast<u32>(fresh.primitives_.size()), 0);
        if (fresh.nodes_.empty()) {
            return false;
        }
        *this = std::move(fresh);
        return true;
    } catch (const std::bad_alloc&) {
        // The method is noexcept, so a failed allocation has to end here as false instead of
        // terminating the program.
        Clear();
        return false;
    }
}

void OptimizedCpuStaticBvh::Clear() noexcept
{
    primitives_.clear();
    nodes_.clear();
    candidateIndices_.clear();
    traversalStack_.clear();
}

bool OptimizedCpuStaticBvh::CandidateSpanFor(const GmBoxAligned& query,
                                             OptimizedCpuStaticUniformGrid::CandidateSpan* result) const noexcept
{
    using vantorel::simulation::OptimizedCpuStaticBoundsOverlap;
    if (result == nullptr || nodes_.empty() || !optimized_cpu_static_bvh_detail::IsUsableBounds(query)) {
        return false;
    }
    try {
        candidateIndices_.clear();
        traversalStack_.clear();
        traversalStack_.push_back(0);
        while (!traversalStack_.empty()) {
            const Node& node = nodes_[traversalStack_.back()];
            traversalStack_.pop_back();
            // A node box encloses everything beneath it, so a miss drops the whole subtree.
            if (OptimizedCpuStaticBoundsOverlap(query, node.bounds) == 0) {
                continue;
            }
            if (node.count != 0) {
                for (u32 i = node.begin; i < node.begin + node.count; ++i) {
                    if (OptimizedCpuStaticBoundsOverlap(query, primitives_[i].bounds) != 0) {
                        candidateIndices_.push_back(primitives_[i].sourceIndex);
                    }
                }
                continue;
            }
            traversalStack_.push_back(node.right);
            traversalStack_.push_back(node.left);
        }
        // Leaves hold primitives in split order, so the promised ascending order has to be
        // restored here.
        std::sort(candidateIndices_.begin(), candidateIndices_.end());
        result->size = candidateIndices_.size();
        // No overlap is still a success, reported as size 0 with a null pointer. The result is
        // written after the last step that can throw, so a failure leaves it untouched.
        result->data = candidateIndices_.empty() ? nullptr : candidateIndices_.data();
        return true;
    } catch (const std::bad_alloc&) {
        candidateIndices_.clear();
        traversalStack_.clear();
        return false;
    }
}
