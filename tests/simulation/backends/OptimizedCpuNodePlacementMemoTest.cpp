/*
 * Checks when composed node placements survive from one walk of a tree to the next. A walk begins
 * with a tree and a location, then hands out entries by ordinal, whose flags say what has already
 * been composed. The tests set those flags in one walk, begin another and look at whether they are
 * still set.
 */
#include "simulation/backends/optimized/OptimizedCpuNodePlacementMemo.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

namespace optimized_cpu_node_placement_memo_test {

GmIso4 Location()
{
    GmIso4 location;
    location.SetIdentity();
    location.translation = {1.0f, 2.0f, 3.0f};
    return location;
}

// The address is made up and points at no tree, so it may serve only as an identity to compare and
// must not be dereferenced.
const CPlugTree* FakeTree(std::uintptr_t address)
{
    return reinterpret_cast<const CPlugTree*>(address);
}

// Marks the first walk's entries as composed, then begins a second walk.
OptimizedCpuNodePlacementMemo::Entry* SecondWalkEntry(OptimizedCpuNodePlacementMemo& memo, const CPlugTree* tree,
                                                      const GmIso4& location, u32 ordinal)
{
    // The first walk uses the same tree and location each time, so only the arguments of the
    // second decide whether the flags last. With ordinal 3, entries 0 to 3 are marked.
    memo.BeginWalk(FakeTree(0x1000), Location());
    for (u32 i = 0; i <= ordinal; ++i) {
        OptimizedCpuNodePlacementMemo::Entry* entry = memo.EntryFor(i);
        entry->hasPlacement = true;
        entry->hasBox = true;
    }
    memo.BeginWalk(tree, location);
    return memo.EntryFor(ordinal);
}


// A later pass reuses the placements only from the same tree and the same
// location bits: any other bit pattern, a NaN payload or the other zero
// among them, composes again.
TEST(OptimizedCpuNodePlacementMemo, KeepsPlacementsOnlyForTheSameTreeAndLocationBits)
{
    struct Case {
        const char* name;
        std::function<void(GmIso4&)> change;
        std::uintptr_t tree;
        bool kept;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The identity rotation has 0.0 in the two elements changed here. Negative zero equals it
    // under ==, so that case tells a comparison of bits from one of values, and 1.0e-30 rules out
    // a tolerance.
    const Case cases[] = {
        {"same tree and location", [](GmIso4&) {}, 0x1000, true},
        {"another tree", [](GmIso4&) {}, 0x2000, false},
        {"last translation bit", [](GmIso4& t) { t.translation.z = std::nextafter(t.translation.z, 4.0f); }, 0x1000,
         false},
        {"a rotation element", [](GmIso4& t) { t.rotation.basisY.x = 1.0e-30f; }, 0x1000, false},
        {"negative zero", [](GmIso4& t) { t.rotation.basisX.y = -0.0f; }, 0x1000, false},
        {"NaN", [nan](GmIso4& t) { t.translation.x = nan; }, 0x1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OptimizedCpuNodePlacementMemo memo;
        GmIso4 location = Location();
        c.change(location);
        OptimizedCpuNodePlacementMemo::Entry* entry = SecondWalkEntry(memo, FakeTree(c.tree), location, 3);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->hasPlacement, c.kept);
        EXPECT_EQ(entry->hasBox, c.kept);
    }
}

TEST(OptimizedCpuNodePlacementMemo, ANaNLocationIsKeptForItsOwnBitsAndNodesPastTheCapacityAreNot)
{
    GmIso4 location = Location();
    // A NaN is unequal to itself as a float, so the flag set below can last into the next walk
    // only if the location is matched by its bits.
    location.translation.y = std::bit_cast<float>(0x7FC00001u);
    OptimizedCpuNodePlacementMemo memo;
    EXPECT_TRUE(SecondWalkEntry(memo, FakeTree(0x1000), Location(), 0)->hasPlacement);
    memo.BeginWalk(FakeTree(0x1000), location);
    memo.EntryFor(0)->hasPlacement = true;
    memo.BeginWalk(FakeTree(0x1000), location);
    EXPECT_TRUE(memo.EntryFor(0)->hasPlacement);
    // A fresh ordinal reached for the first time is never taken as composed.
    EXPECT_FALSE(memo.EntryFor(5)->hasPlacement);
    // Capacity is the first ordinal without an entry, so callers have to be ready for null.
    EXPECT_EQ(memo.EntryFor(OptimizedCpuNodePlacementMemo::Capacity), nullptr);
}

}  // namespace optimized_cpu_node_placement_memo_test
