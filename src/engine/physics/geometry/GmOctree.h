#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmAxis.h"
#include "engine/core/math/GmBoxAligned.h"

#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

// Builds the flat pre-order tree of bounding cells over a list of leaf
// entries. The order of the result decides the order in which queries meet
// the leaves, and so the order of contacts: every step below, the unstable
// extraction included, is part of the result.
//
// Entry provides Bounds, SetBounds, SubtreeEntryCount, SetSubtreeEntryCount,
// Branch(bounds) for an internal cell and BuildRootBounds for the root's box
// before anything is folded into it.
template <typename Entry>
class GmOctree {
public:
    // Replaces the tree with one over copies of the sources, which must not
    // be this tree's own entries. useBintree selects the two-way split, zero
    // the eight-octant split.
    void Build(std::span<const Entry> sources, int useBintree, u32 maxDepth, u32 minLeafCount, float volumeThreshold);

    u32 GetCount() const { return static_cast<u32>(entries_.size()); }
    bool Empty() const { return entries_.empty(); }
    const Entry& operator[](u32 index) const { return entries_[index]; }
    const std::vector<Entry>& Entries() const { return entries_; }
    std::vector<Entry> TakeCells() { return std::exchange(entries_, {}); }
    void Reset() { entries_.clear(); }

    // One level of each recursion, appended below the internal cell last in
    // the array; the subtree's cell count, that cell included (0 for none).
    u32 BuildBintreeRecurse(std::span<const Entry> sources, u32 depth, u32 maxDepth, u32 minLeafCount,
                            float volumeThreshold);
    u32 BuildOctreeRecurse(std::span<const Entry> sources);

    enum class SpatialPartition : u32 {
        Overlapping = 0,
        Below = 1,
        Above = 2,
    };

    static GmBoxAligned SpanBounds(std::span<const Entry> sources);
    static GmBoxAligned OctantBounds(const GmBoxAligned& box, u32 octant);
    static bool ShouldSplit(const GmBoxAligned& span, u32 count, u32 depth, u32 maxDepth, u32 minLeafCount,
                            float volumeThreshold);
    static SpatialPartition PartitionRelativeTo(const Entry& entry, GmAxis axis, float splitPlane);

    // Moves every element that `wanted` accepts into `selected`, filling each
    // freed slot with the last element and examining that one next.
    template <typename Element, typename Wanted>
    static void ExtractPartitionByTailRemove(std::vector<Element>& remaining, Wanted wanted,
                                             std::vector<Element>& selected);

private:
    // wholeOfParent: the sources are all of the parent level's sources, every
    // one of them having fallen on the same side of its plane.
    u32 BuildBintreeLevel(std::span<const Entry> sources, u32 depth, u32 maxDepth, u32 minLeafCount,
                          float volumeThreshold, bool wholeOfParent);

    struct Classified {
        Entry entry;
        SpatialPartition partition;
    };
    struct OctantMembership {
        u32 octants = 0;
        u32 sourceIndex = 0;
    };

    u32 AppendInternal()
    {
        entries_.push_back(Entry::Branch(Entry::BuildRootBounds()));
        return GetCount() - 1;
    }
    void AppendLeaf(const Entry& source)
    {
        entries_.push_back(source);
        entries_.back().SetSubtreeEntryCount(1);
    }
    // An internal cell over the sources: one level appended below it.
    template <typename Recurse>
    u32 AppendSubtree(Recurse recurse)
    {
        const u32 index = AppendInternal();
        const u32 count = recurse();
        entries_[index].SetSubtreeEntryCount(count);
        return count;
    }

    std::vector<Entry> entries_;
};

template <typename Entry>
void GmOctree<Entry>::Build(std::span<const Entry> sources, int useBintree, u32 maxDepth, u32 minLeafCount,
                            float volumeThreshold)
{
    entries_.clear();
    AppendInternal();
    if (useBintree != 0) {
        BuildBintreeRecurse(sources, 0, maxDepth, minLeafCount, volumeThreshold);
    } else {
        BuildOctreeRecurse(sources);
    }
    entries_[0].SetSubtreeEntryCount(GetCount());
}

template <typename Entry>
u32 GmOctree<Entry>::BuildBintreeRecurse(std::span<const Entry> sources, u32 depth, u32 maxDepth,
                                         u32 minLeafCount, float volumeThreshold)
{
    return BuildBintreeLevel(sources, depth, maxDepth, minLeafCount, volumeThreshold, false);
}

template <typename Entry>
u32 GmOctree<Entry>::BuildBintreeLevel(std::span<const Entry> sources, u32 depth, u32 maxDepth, u32 minLeafCount,
                                       float volumeThreshold, bool wholeOfParent)
{
    if (sources.empty()) {
        return 0;
    }
    const GmBoxAligned span = SpanBounds(sources);
    entries_.back().SetBounds(span);
    const u32 count = static_cast<u32>(sources.size());
    if (!ShouldSplit(span, count, depth, maxDepth, minLeafCount, volumeThreshold)) {
        for (const Entry& source : sources) {
            AppendLeaf(source);
        }
        return count + 1;
    }

    const GmAxis axis = span.LongestAxis();
    const float splitPlane = span.center.Component(axis);
    std::vector<Classified> remaining;
    remaining.reserve(sources.size());
    for (const Entry& source : sources) {
        remaining.push_back({source, PartitionRelativeTo(source, axis, splitPlane)});
    }

    u32 emitted = 1;
    std::vector<Classified> selected;
    std::vector<Entry> group;
    const auto groupOf = [&group](const std::vector<Classified>& classified) {
        group.clear();
        for (const Classified& element : classified) {
            group.push_back(element.entry);
        }
    };
    for (const SpatialPartition side : {SpatialPartition::Below, SpatialPartition::Above}) {
        ExtractPartitionByTailRemove(
            remaining, [side](const Classified& element) { return element.partition == side; }, selected);
        const bool whole = selected.size() == count;
        if (selected.size() == 1) {
            AppendLeaf(selected.front().entry);
            emitted += 1;
        } else if (whole && wholeOfParent && maxDepth == 0) {
            // A plane that rounding pushed past every box, twice running:
            // extracting everything reverses the list's tail, so the next
            // level would repeat the parent's exactly, without end. They
            // stay leaves.
            for (const Classified& element : selected) {
                AppendLeaf(element.entry);
            }
            emitted += count;
        } else if (selected.size() > 1) {
            groupOf(selected);
            emitted += AppendSubtree([&] {
                return BuildBintreeLevel(group, depth + 1, maxDepth, minLeafCount, volumeThreshold, whole);
            });
        }
    }

    if (remaining.size() != count && remaining.size() > 1) {
        groupOf(remaining);
        emitted += AppendSubtree(
            [&] { return BuildBintreeLevel(group, depth + 1, maxDepth, minLeafCount, volumeThreshold, false); });
    } else {
        for (const Classified& element : remaining) {
            AppendLeaf(element.entry);
        }
        emitted += static_cast<u32>(remaining.size());
    }
    return emitted;
}

template <typename Entry>
u32 GmOctree<Entry>::BuildOctreeRecurse(std::span<const Entry> sources)
{
    if (sources.empty()) {
        return 0;
    }
    const GmBoxAligned span = SpanBounds(sources);
    if (!entries_.empty()) {
        entries_.back().SetBounds(span);
    }

    std::vector<OctantMembership> memberships(sources.size());
    for (u32 k = 0; k < memberships.size(); ++k) {
        memberships[k].sourceIndex = k;
    }
    for (u32 octant = 0; octant < 8; ++octant) {
        const GmBoxAligned octantBox = OctantBounds(span, octant);
        for (OctantMembership& membership : memberships) {
            if (sources[membership.sourceIndex].Bounds().TestInter(octantBox) != 0) {
                membership.octants |= 1u << octant;
            }
        }
    }

    u32 emitted = 1;
    std::vector<OctantMembership> selected;
    std::vector<Entry> group;
    for (u32 octant = 0; octant < 8; ++octant) {
        ExtractPartitionByTailRemove(
            memberships, [octant](const OctantMembership& m) { return m.octants == (1u << octant); }, selected);
        if (selected.empty()) {
            continue;
        }
        group.clear();
        for (const OctantMembership& membership : selected) {
            group.push_back(sources[membership.sourceIndex]);
        }
        emitted += AppendSubtree([&] { return BuildOctreeRecurse(group); });
    }
    for (const OctantMembership& membership : memberships) {
        AppendLeaf(sources[membership.sourceIndex]);
    }
    return emitted + static_cast<u32>(memberships.size());
}

template <typename Entry>
GmBoxAligned GmOctree<Entry>::SpanBounds(std::span<const Entry> sources)
{
    GmBoxAligned span = sources.front().Bounds();
    for (const Entry& source : sources.subspan(1)) {
        span.Union(source.Bounds());
    }
    return span;
}

template <typename Entry>
GmBoxAligned GmOctree<Entry>::OctantBounds(const GmBoxAligned& box, u32 octant)
{
    GmVec3 childMin;
    GmVec3 childMax;
    const auto half = [&box](GmAxis axis, bool upper, float& lo, float& hi) {
        const float c = box.center.Component(axis);
        const float h = box.halfExtents.Component(axis);
        lo = upper ? c : c - h;
        hi = upper ? c + h : c;
    };
    half(GmAxis::X, (octant & 4u) != 0, childMin.x, childMax.x);
    half(GmAxis::Y, (octant & 2u) != 0, childMin.y, childMax.y);
    half(GmAxis::Z, (octant & 1u) != 0, childMin.z, childMax.z);
    GmBoxAligned child;
    child.SetMinMax(childMin, childMax);
    return child;
}

template <typename Entry>
bool GmOctree<Entry>::ShouldSplit(const GmBoxAligned& span, u32 count, u32 depth, u32 maxDepth, u32 minLeafCount,
                                  float volumeThreshold)
{
    if (maxDepth != 0 && depth >= maxDepth) {
        return false;
    }
    if (minLeafCount != 0 && count <= minLeafCount) {
        return false;
    }
    const GmVec3& h = span.halfExtents;
    if (volumeThreshold > 1.0e-5f && ((2.0f * h.y) * (2.0f * h.x)) * (2.0f * h.z) < volumeThreshold) {
        return false;
    }
    return (h.x * h.x + h.y * h.y) + h.z * h.z != 0.0f;
}

template <typename Entry>
typename GmOctree<Entry>::SpatialPartition GmOctree<Entry>::PartitionRelativeTo(const Entry& entry, GmAxis axis,
                                                                                float splitPlane)
{
    const float c = entry.Bounds().center.Component(axis);
    const float h = entry.Bounds().halfExtents.Component(axis);
    if (c + h <= splitPlane) {
        return SpatialPartition::Below;
    }
    if (c - h >= splitPlane) {
        return SpatialPartition::Above;
    }
    return SpatialPartition::Overlapping;
}

template <typename Entry>
template <typename Element, typename Wanted>
void GmOctree<Entry>::ExtractPartitionByTailRemove(std::vector<Element>& remaining, Wanted wanted,
                                                   std::vector<Element>& selected)
{
    selected.clear();
    std::size_t i = 0;
    while (i < remaining.size()) {
        if (!wanted(remaining[i])) {
            ++i;
            continue;
        }
        selected.push_back(remaining[i]);
        if (i + 1 != remaining.size()) {
            remaining[i] = remaining.back();
        }
        remaining.pop_back();
    }
}
