/*
 * Pins the exact order in which contact records are sorted before the response, ties and NaNs
 * included. The comparison does not report equality, so the order of equal records depends on the
 * precise steps of the sort, not just on the keys. SortByTheSteps spells those steps out and
 * serves as the reference for SortCollisionsForResponse. SortOrder, which orders positions and
 * leaves the records in place, is in turn held to the result of SortCollisionsForResponse, down to
 * the floating-point flags. Tests that run both must call SortOrder first, since the other one
 * moves the records.
 */
#include "engine/physics/collision/CHmsCollisionBuffer.h"
#include "engine/physics/collision/CollisionResponseOrder.h"
#include "engine/physics/collision/CollisionResponseSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cfenv>
#include <cmath>
#include <limits>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

namespace collision_response_sort_test {

// Records told apart by their separation x, which no sort key reaches
// before the nine keys are exhausted only when the other keys are equal.
SHmsPhysicalCollision Record(const GmVec3& point, float tag = 0.0f, bool primary = false)
{
    SHmsPhysicalCollision record;
    record.contactPoint = point;
    // The tag sits in a field that does not influence the order, so records with different tags
    // still tie. The tests read it back to see where each record went.
    record.extraNegated = {tag, 0.0f, 0.0f};
    record.sphereMergePrimary = primary;
    return record;
}

std::vector<float> Tags(const std::vector<SHmsPhysicalCollision>& records)
{
    std::vector<float> tags;
    for (const SHmsPhysicalCollision& record : records) {
        tags.push_back(record.extraNegated.x);
    }
    return tags;
}

TEST(CollisionResponseSort, ComparisonIsDescendingAndNeverEqual)
{
    const SHmsPhysicalCollision low = Record({0.0f, 0.0f, 1.0f});
    const SHmsPhysicalCollision high = Record({0.0f, 0.0f, 2.0f});
    // A result of 1 means this record goes after the other, and -1 means it goes before. The
    // larger z goes first.
    EXPECT_EQ(low.CompareForCollisionResponseSort(high), 1);
    EXPECT_EQ(high.CompareForCollisionResponseSort(low), -1);
    EXPECT_EQ(low.CompareForCollisionResponseSort(low), 1) << "equal records each claim to go after";

    const SHmsPhysicalCollision nan = Record({std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f});
    // Comparisons with a NaN are false in both directions, so each record claims to go after the
    // other, just as equal records do. No consistent order exists then, and only the steps of the
    // sort decide.
    EXPECT_EQ(nan.CompareForCollisionResponseSort(low), 1);
    EXPECT_EQ(low.CompareForCollisionResponseSort(nan), 1);

    const SHmsPhysicalCollision primary = Record({}, 0.0f, true);
    const SHmsPhysicalCollision plain = Record({});
    // With all else equal, a primary goes after a plain record.
    EXPECT_EQ(plain.CompareForCollisionResponseSort(primary), -1);
    EXPECT_EQ(primary.CompareForCollisionResponseSort(plain), 1);
}

TEST(CollisionResponseSort, LaterKeysDecideOnlyOnEqualEarlierOnes)
{
    SHmsPhysicalCollision a = Record({1.0f, 2.0f, 3.0f});
    SHmsPhysicalCollision b = a;
    a.impulseNormal = {0.0f, 1.0f, 0.0f};
    b.impulseNormal = {0.0f, 0.5f, 0.0f};
    b.separation = {9.0f, 9.0f, 9.0f};
    // The contact points tie, so the impulse normal's 1.0 against 0.5 puts a first, although b has
    // the larger separation.
    EXPECT_EQ(a.CompareForCollisionResponseSort(b), -1);
    b.impulseNormal = a.impulseNormal;
    EXPECT_EQ(a.CompareForCollisionResponseSort(b), 1) << "then the separation";
}

TEST(CollisionResponseSort, TwoRecordsPutTheLargerContactPointFirst)
{
    std::vector<SHmsPhysicalCollision> records{Record({0.0f, 0.0f, 1.0f}, 1.0f), Record({0.0f, 0.0f, 2.0f}, 2.0f)};
    SortCollisionsForResponse(records);
    EXPECT_EQ(Tags(records), (std::vector<float>{2.0f, 1.0f}));
}

TEST(CollisionResponseSort, EqualRecordsComeOutInTheOrderOfTheExactSteps)
{
    struct Case {
        int count;
        std::vector<float> order;
    };
    // Up to eight equal records keep their order, since each tie passes the selection on to the
    // later record and the last one is swapped with itself. Nine are split around position 4: the
    // three opening exchanges give 8 1 2 3 4 5 6 7 0, then the partition swaps positions 1 and 4,
    // giving 8 4 2 3 1 5 6 7 0. The remaining part, positions 2 to 8, has seven records and stays
    // as it is.
    const Case cases[] = {
        {8, {0, 1, 2, 3, 4, 5, 6, 7}},
        {9, {8, 4, 2, 3, 1, 5, 6, 7, 0}},
        {10, {9, 5, 2, 3, 4, 1, 6, 7, 8, 0}},
    };
    for (const Case& c : cases) {
        std::vector<SHmsPhysicalCollision> records;
        for (int i = 0; i < c.count; ++i) {
            records.push_back(Record({1.0f, 1.0f, 1.0f}, static_cast<float>(i)));
        }
        SortCollisionsForResponse(records);
        EXPECT_EQ(Tags(records), c.order) << c.count << " records";
    }
}

TEST(CollisionResponseSort, SortsDistinctRecordsDescendingAtAnySize)
{
    std::mt19937 random(17);
    // Seven values per coordinate make equal leading keys common in the larger sets, so the later
    // keys get used too.
    std::uniform_int_distribution<int> coordinate(-3, 3);
    for (const int count : {0, 1, 2, 7, 8, 9, 33, 200, 1000}) {
        std::vector<SHmsPhysicalCollision> records;
        for (int i = 0; i < count; ++i) {
            const auto c = [&] { return static_cast<float>(coordinate(random)); };
            SHmsPhysicalCollision record = Record({c(), c(), c()}, static_cast<float>(i));
            record.impulseNormal = {c(), c(), c()};
            // Unique last key, so the expected order is total.
            record.separation = {static_cast<float>(i), 0.0f, 0.0f};
            records.push_back(record);
        }
        std::vector<SHmsPhysicalCollision> expected = records;
        // Equal records compare as 1 both ways, so testing for less than zero gives false both
        // ways, as std::sort requires.
        std::sort(expected.begin(), expected.end(), [](const auto& l, const auto& r) {
            return l.CompareForCollisionResponseSort(r) < 0;
        });
        SortCollisionsForResponse(records);
        EXPECT_EQ(Tags(records), Tags(expected)) << count << " records";
    }
}

// The sort's steps written out plainly over whole records, the order every
// faster form has to reproduce, ties included.
void SortByTheSteps(std::vector<SHmsPhysicalCollision>& records)
{
    if (records.size() < 2) {
        return;
    }
    // Both helpers work on positions and not on records, so after a swap the same index refers to
    // a different record. That is why mid has to be corrected during the partition.
    const auto cmp = [&](std::size_t i, std::size_t j) { return records[i].CompareForCollisionResponseSort(records[j]); };
    const auto swap = [&](std::size_t i, std::size_t j) { std::swap(records[i], records[j]); };
    std::vector<std::pair<std::size_t, std::size_t>> stack;
    std::size_t low = 0;
    std::size_t high = records.size() - 1;
    for (;;) {
        const std::size_t size = high - low + 1;
        bool again = false;
        if (size <= 8) {
            // Selects the record that goes last and moves it to the end, then shortens the range
            // by one. On a tie the later record is taken, because equal records compare as 1.
            for (; high > low; --high) {
                std::size_t sel = low;
                for (std::size_t c = low + 1; c <= high; ++c) {
                    if (cmp(c, sel) > 0) {
                        sel = c;
                    }
                }
                swap(sel, high);
            }
        } else {
            // Orders the first, middle and last records so that the middle one can serve as the
            // pivot. The exchanges also happen on ties, so their sequence shows in the result and
            // cannot be rearranged.
            std::size_t mid = low + size / 2;
            if (cmp(low, mid) > 0) {
                swap(low, mid);
            }
            if (cmp(low, high) > 0) {
                swap(low, high);
            }
            if (cmp(mid, high) > 0) {
                swap(mid, high);
            }
            std::size_t lo = low;
            std::size_t hi = high;
            for (;;) {
                // Moves lo up past records that do not go after the pivot. The scan is split in
                // two so that the pivot is not compared with itself: that would give 1 and stop lo
                // there. If the first loop stops short of mid, the second is skipped.
                if (mid > lo) {
                    do {
                        ++lo;
                    } while (lo < mid && cmp(lo, mid) <= 0);
                }
                if (mid <= lo) {
                    do {
                        ++lo;
                    } while (lo <= high && cmp(lo, mid) <= 0);
                }
                // Moves hi down past records that go after the pivot, and stops at the pivot
                // without comparing it.
                do {
                    --hi;
                } while (hi > mid && cmp(hi, mid) > 0);
                if (hi < lo) {
                    break;
                }
                swap(lo, hi);
                // The swap may have moved the pivot itself, so mid follows it to its new position.
                // Without this the next comparisons would use another record as the pivot.
                if (mid == hi) {
                    mid = lo;
                } else if (mid == lo) {
                    mid = hi;
                }
            }
            // Steps hi back to the end of the lower part and leaves the pivot out of it. The loops
            // would also skip records comparing as 0, but equal records give 1, so each loop that
            // is entered takes one step. For nine equal records hi goes 1, 2, 1, 0 with the pivot
            // at 1, leaving 0 to 0 below and 2 to 8 above.
            ++hi;
            if (mid < hi) {
                do {
                    --hi;
                } while (hi > mid && cmp(hi, mid) == 0);
            }
            if (mid >= hi) {
                do {
                    --hi;
                } while (hi > low && cmp(hi, mid) == 0);
            }
            // The larger part waits, the smaller one goes on at once.
            if (hi - low >= high - lo) {
                // A part with a single record is already in place and is not stored. Because the
                // part that goes on is never the larger one, each stored range at least halves the
                // current one, so 1000 records need fewer than ten entries.
                if (low < hi) {
                    stack.emplace_back(low, hi);
                }
                if (lo < high) {
                    low = lo;
                    again = true;
                }
            } else {
                if (lo < high) {
                    stack.emplace_back(lo, high);
                }
                if (low < hi) {
                    high = hi;
                    again = true;
                }
            }
        }
        if (again) {
            continue;
        }
        if (stack.empty()) {
            return;
        }
        std::tie(low, high) = stack.back();
        stack.pop_back();
    }
}

// Few distinct keys and a sprinkling of primaries, so most comparisons are
// ties and the order shows every step that handles them.
TEST(CollisionResponseSort, TiesComeOutInTheOrderOfTheWrittenOutSteps)
{
    std::mt19937 random(5);
    std::uniform_int_distribution<int> key(0, 2);
    std::bernoulli_distribution primary(0.3);
    for (int round = 0; round < 40; ++round) {
        // The sizes lie on both sides of eight, where the steps change from selection to
        // partitioning.
        for (const int count : {2, 3, 5, 7, 8, 9, 12, 17, 40, 300}) {
            std::vector<SHmsPhysicalCollision> records;
            for (int i = 0; i < count; ++i) {
                records.push_back(Record({static_cast<float>(key(random)), 0.0f, static_cast<float>(key(random))},
                                         static_cast<float>(i), primary(random)));
            }
            std::vector<SHmsPhysicalCollision> expected = records;
            SortByTheSteps(expected);
            SortCollisionsForResponse(records);
            ASSERT_EQ(Tags(records), Tags(expected)) << count << " records, round " << round;
        }
    }
}

// The records' tags in the order SortOrder gives their positions.
std::vector<float> OrderedTags(const std::vector<SHmsPhysicalCollision>& records)
{
    // Positions are stored in bytes, so at most 256 records can be told apart; the callers here
    // stay at 64 or fewer. firstKeys is working room with one entry per record.
    std::vector<std::uint8_t> order(records.size());
    std::vector<float> firstKeys(records.size());
    collision_response_order::SortOrder(records.data(), order.data(), firstKeys.data(), records.size());
    std::vector<float> ordered;
    for (const std::uint8_t position : order) {
        ordered.push_back(records[position].extraNegated.x);
    }
    return ordered;
}

// The positions' order is the order the records themselves take, ties
// included, and the records do not move.
TEST(CollisionResponseSort, ThePositionsOrderIsTheRecordsOrder)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int> key(0, 2);
    std::bernoulli_distribution primary(0.3);
    for (int round = 0; round < 20; ++round) {
        for (const int count : {0, 1, 2, 4, 8, 9, 12, 40, 64}) {
            std::vector<SHmsPhysicalCollision> records;
            for (int i = 0; i < count; ++i) {
                records.push_back(Record({static_cast<float>(key(random)), 0.0f, static_cast<float>(key(random))},
                                         static_cast<float>(i), primary(random)));
            }
            // One NaN is in the first key, x, and one in y, which matters only when the x values
            // tie. The guard keeps both indices inside the smaller sets.
            if (count > 3) {
                records[1].contactPoint.y = std::numeric_limits<float>::quiet_NaN();
                records[2].contactPoint.x = std::numeric_limits<float>::quiet_NaN();
            }
            const std::vector<float> detected = Tags(records);
            const std::vector<float> ordered = OrderedTags(records);
            ASSERT_EQ(Tags(records), detected) << "the records stay";
            SortCollisionsForResponse(records);
            ASSERT_EQ(ordered, Tags(records)) << count << " records, round " << round;
        }
    }
}

// Short buffers whose first keys are all distinct take a quicker order;
// every arrangement of them must still come out as the steps leave it.
// Later keys that disagree with the first show a sort reading past it.
TEST(CollisionResponseSort, DistinctFirstKeysGiveTheStepsOrderInEveryArrangement)
{
    const float denormal = std::numeric_limits<float>::denorm_min();
    const float infinity = std::numeric_limits<float>::infinity();
    // The third set holds values that differ by the smallest possible step around zero; treating
    // denormals as zero would turn them into ties. The largest set has eight records, the most
    // that the steps handle by selection alone.
    const std::vector<std::vector<float>> keySets = {
        {0.5f},
        {1.0f, -1.0f},
        {-0.0f, denormal, -denormal},
        {infinity, -infinity, 3.0f, -3.0f},
        {2.0f, 1.0f, 0.0f, -1.0f, -2.0f},
        {7.0f, 6.0f, 5.0f, 4.0f, 3.0f, 2.0f, 1.0f, 0.0f},
    };
    std::mt19937 random(23);
    for (const std::vector<float>& keys : keySets) {
        std::vector<float> arranged = keys;
        for (int round = 0; round < 30; ++round) {
            std::shuffle(arranged.begin(), arranged.end(), random);
            std::vector<SHmsPhysicalCollision> records;
            for (std::size_t i = 0; i < arranged.size(); ++i) {
                // The y key runs opposite to x, and the primary flag alternates with position, so
                // an order taken from either would differ from the one x gives.
                SHmsPhysicalCollision record = Record({arranged[i], -arranged[i], 0.0f}, static_cast<float>(i),
                                                      i % 2 == 0);
                record.impulseNormal = {arranged[i], 0.0f, 0.0f};
                records.push_back(record);
            }
            const std::vector<float> ordered = OrderedTags(records);
            SortCollisionsForResponse(records);
            ASSERT_EQ(ordered, Tags(records)) << arranged.size() << " records, round " << round;
        }
    }
}

// A tie or a NaN anywhere among the first keys hands the order back to the
// steps, whatever the quicker order had placed by then.
TEST(CollisionResponseSort, AFirstKeyTieOrNaNStillGivesTheStepsOrder)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 0.0 and -0.0 compare as equal although their bits differ, so the first set is a tie. The
    // second has its two equal keys apart from each other, and the NaN comes first in one set and
    // last in another.
    const std::vector<std::vector<GmVec3>> pointSets = {
        {{0.0f, 1.0f, 0.0f}, {-0.0f, 2.0f, 0.0f}},
        {{3.0f, 0.0f, 0.0f}, {1.0f, 5.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {1.0f, 6.0f, 0.0f}},
        {{nan, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}},
        {{1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, {nan, 0.0f, 0.0f}},
        {{4.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}},
    };
    for (std::size_t set = 0; set < pointSets.size(); ++set) {
        std::vector<SHmsPhysicalCollision> records;
        for (std::size_t i = 0; i < pointSets[set].size(); ++i) {
            records.push_back(Record(pointSets[set][i], static_cast<float>(i), i == 1));
        }
        const std::vector<float> ordered = OrderedTags(records);
        SortCollisionsForResponse(records);
        EXPECT_EQ(ordered, Tags(records)) << "set " << set;
    }
}

// The optimized response's flags must be the reference's: ordering the
// positions raises exactly what sorting the records raises.
TEST(CollisionResponseSort, ThePositionsOrderRaisesTheFlagsOfTheRecordsSort)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::vector<float>> keySets = {
        {1.0f, 2.0f, 3.0f, 4.0f},
        {nan},
        {nan, 1.0f},
        {1.0f, 2.0f, nan, 0.0f},
        {0.0f, -0.0f, 1.0f},
    };
    for (std::size_t set = 0; set < keySets.size(); ++set) {
        std::vector<SHmsPhysicalCollision> records;
        for (std::size_t i = 0; i < keySets[set].size(); ++i) {
            records.push_back(Record({keySets[set][i], 0.0f, 0.0f}, static_cast<float>(i)));
        }
        // Flags accumulate until cleared, so each of the two runs starts from a clean state and is
        // read straight after. An ordered comparison such as < with a NaN raises the invalid flag
        // while == with a quiet NaN does not, so even the kind of comparison used can show up
        // here. The single NaN covers the case where there is nothing to compare.
        std::feclearexcept(FE_ALL_EXCEPT);
        const std::vector<float> ordered = OrderedTags(records);
        const int orderFlags = std::fetestexcept(FE_ALL_EXCEPT);
        std::feclearexcept(FE_ALL_EXCEPT);
        SortCollisionsForResponse(records);
        const int sortFlags = std::fetestexcept(FE_ALL_EXCEPT);
        // Keeps the flags raised here from reaching the next set or a later test.
        std::feclearexcept(FE_ALL_EXCEPT);
        EXPECT_EQ(orderFlags, sortFlags) << "set " << set;
        EXPECT_EQ(ordered, Tags(records)) << "set " << set;
    }
}

TEST(CollisionResponseSort, ManyEqualRecordsStayWithinTheFixedStack)
{
    std::vector<SHmsPhysicalCollision> records(1000, Record({1.0f, 2.0f, 3.0f}));
    // The one larger x must come out first from among 999 ties, so the sort has to order correctly
    // as well as finish.
    records[567].contactPoint.x = 5.0f;
    SortCollisionsForResponse(records);
    EXPECT_EQ(records.front().contactPoint.x, 5.0f);
}

TEST(CollisionResponseSort, TheBufferSortsItsOwnRecords)
{
    CHmsCollisionBuffer buffer;
    buffer.AddPhysicalCollision(Record({0.0f, 0.0f, 1.0f}, 1.0f));
    buffer.AddPhysicalCollision(Record({0.0f, 0.0f, 3.0f}, 3.0f));
    buffer.AddPhysicalCollision(Record({0.0f, 0.0f, 2.0f}, 2.0f));
    buffer.SortForCollisionResponse();
    EXPECT_EQ(buffer.PhysicalCollisionAtOrNull(0)->extraNegated.x, 3.0f);
    EXPECT_EQ(buffer.PhysicalCollisionAtOrNull(2)->extraNegated.x, 1.0f);
}

}  // namespace collision_response_sort_test
