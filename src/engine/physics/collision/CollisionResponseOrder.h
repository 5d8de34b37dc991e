#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmVec3.h"

// The order in which the collision response handles one detection's
// contacts, over any contact record with the engine's contact fields, for
// the CPU and the GPU kernels alike: a quicksort with an explicit stack and a
// short selection sort for small ranges, whose pivot index follows the
// swaps. Since the comparison never reports equality, records that compare
// equal come out in an order fixed by these exact steps, so no other sort
// may stand in.
namespace collision_response_order {

// Ranges up to this size take the selection sort.
inline constexpr u64 ShortSortCutoff = 8;
// The larger part is pushed and the smaller one sorted at once, so this
// many ranges always suffice.
inline constexpr u32 StackCapacity = 30;

// For each key: +1 unless other <= this (so also for any NaN), -1 when
// other < this, else the next key.
VANTOREL_HOST_DEVICE inline int CompareKey(float own, float other)
{
    if (!(other <= own)) {
        return 1;
    }
    if (other < own) {
        return -1;
    }
    return 0;
}

VANTOREL_HOST_DEVICE inline int CompareVector(const GmVec3& own, const GmVec3& other)
{
    if (const int x = CompareKey(own.x, other.x); x != 0) {
        return x;
    }
    if (const int y = CompareKey(own.y, other.y); y != 0) {
        return y;
    }
    return CompareKey(own.z, other.z);
}

// +1 when own goes after other, -1 when before; never 0. Descending by
// contact point, impulse normal and separation (x, y, z each), a NaN after
// everything, then non-primary contacts before primary ones.
template <typename Contact>
VANTOREL_HOT_INLINE VANTOREL_HOST_DEVICE inline int Compare(const Contact& own, const Contact& other)
{
    if (const int point = CompareVector(own.contactPoint, other.contactPoint); point != 0) {
        return point;
    }
    if (const int normal = CompareVector(own.impulseNormal, other.impulseNormal); normal != 0) {
        return normal;
    }
    if (const int shift = CompareVector(own.separation, other.separation); shift != 0) {
        return shift;
    }
    return !own.sphereMergePrimary && other.sphereMergePrimary ? -1 : 1;
}

template <typename Contact>
VANTOREL_HOT_INLINE VANTOREL_HOST_DEVICE inline void Exchange(Contact* records, u64 i, u64 j)
{
    if (i != j) {
        const Contact kept = records[i];
        records[i] = records[j];
        records[j] = kept;
    }
}

// The records themselves, moved as the sort goes.
template <typename Contact>
struct RecordSequence {
    Contact* records;

    VANTOREL_HOT_INLINE VANTOREL_HOST_DEVICE int Compare(u64 i, u64 j) const
    {
        return collision_response_order::Compare(records[i], records[j]);
    }
    VANTOREL_HOT_INLINE VANTOREL_HOST_DEVICE void Exchange(u64 i, u64 j) const
    {
        collision_response_order::Exchange(records, i, j);
    }
};

// Positions into records that stay where they are: the same steps on the
// positions give the order the records would take, without moving them.
// Each position carries its record's first key (the contact point's x),
// which settles most comparisons without reading the records.
template <typename Contact, typename Index>
struct IndexSequence {
    const Contact* records;
    Index* order;
    float* firstKeys;

    VANTOREL_HOT_INLINE VANTOREL_HOST_DEVICE int Compare(u64 i, u64 j) const
    {
        if (const int x = CompareKey(firstKeys[i], firstKeys[j]); x != 0) {
            return x;
        }
        return collision_response_order::Compare(records[order[i]], records[order[j]]);
    }
    VANTOREL_HOT_INLINE VANTOREL_HOST_DEVICE void Exchange(u64 i, u64 j) const
    {
        const Index kept = order[i];
        order[i] = order[j];
        order[j] = kept;
        const float key = firstKeys[i];
        firstKeys[i] = firstKeys[j];
        firstKeys[j] = key;
    }
};

// Largest to the end, one position at a time. The sequence gives
// Compare(i, j) and Exchange(i, j) over its positions.
template <typename Sequence>
VANTOREL_HOST_DEVICE void ShortSortSequence(const Sequence& sequence, u64 low, u64 high)
{
    while (high > low) {
        u64 selected = low;
        for (u64 candidate = low + 1; candidate <= high; ++candidate) {
            if (sequence.Compare(candidate, selected) > 0) {
                selected = candidate;
            }
        }
        if (selected != high) {
            sequence.Exchange(selected, high);
        }
        high = high - 1;
    }
}

template <typename Sequence>
VANTOREL_HOST_DEVICE void SortSequence(const Sequence& sequence, u64 count)
{
    if (count < 2) {
        return;
    }
    // Most detections leave a handful of contacts: these need no stack.
    if (count <= ShortSortCutoff) {
        ShortSortSequence(sequence, 0, count - 1);
        return;
    }
    const auto cmp = [&sequence](u64 i, u64 j) { return sequence.Compare(i, j); };
    const auto exchange = [&sequence](u64 i, u64 j) {
        if (i != j) {
            sequence.Exchange(i, j);
        }
    };
    u64 stackLow[StackCapacity]{};
    u64 stackHigh[StackCapacity]{};
    u32 depth = 0;
    u64 low = 0;
    u64 high = count - 1;

    for (;;) {
        const u64 size = high - low + 1;
        bool sortNow = false;
        if (size <= ShortSortCutoff) {
            ShortSortSequence(sequence, low, high);
        } else {
            u64 mid = low + size / 2;
            if (cmp(low, mid) > 0) {
                exchange(low, mid);
            }
            if (cmp(low, high) > 0) {
                exchange(low, high);
            }
            if (cmp(mid, high) > 0) {
                exchange(mid, high);
            }

            u64 lo = low;
            u64 hi = high;
            for (;;) {
                if (mid > lo) {
                    do {
                        lo = lo + 1;
                    } while (lo < mid && cmp(lo, mid) <= 0);
                }
                if (mid <= lo) {
                    do {
                        lo = lo + 1;
                    } while (lo <= high && cmp(lo, mid) <= 0);
                }
                do {
                    hi = hi - 1;
                } while (hi > mid && cmp(hi, mid) > 0);
                if (hi < lo) {
                    break;
                }
                exchange(lo, hi);
                // The pivot travels with the swapped record.
                if (mid == hi) {
                    mid = lo;
                } else if (mid == lo) {
                    mid = hi;
                }
            }

            hi = hi + 1;
            if (mid < hi) {
                do {
                    hi = hi - 1;
                } while (hi > mid && cmp(hi, mid) == 0);
            }
            if (mid >= hi) {
                do {
                    hi = hi - 1;
                } while (hi > low && cmp(hi, mid) == 0);
            }

            if (hi - low >= high - lo) {
                if (low < hi) {
                    stackLow[depth] = low;
                    stackHigh[depth] = hi;
                    ++depth;
                }
                if (lo < high) {
                    low = lo;
                    sortNow = true;
                }
            } else {
                if (lo < high) {
                    stackLow[depth] = lo;
                    stackHigh[depth] = high;
                    ++depth;
                }
                if (low < hi) {
                    high = hi;
                    sortNow = true;
                }
            }
        }
        if (sortNow) {
            continue;
        }
        if (depth == 0) {
            return;
        }
        --depth;
        low = stackLow[depth];
        high = stackHigh[depth];
    }
}

template <typename Contact>
VANTOREL_HOST_DEVICE void ShortSort(Contact* records, u64 low, u64 high)
{
    ShortSortSequence(RecordSequence<Contact>{records}, low, high);
}

template <typename Contact>
VANTOREL_HOST_DEVICE void Sort(Contact* records, u64 count)
{
    SortSequence(RecordSequence<Contact>{records}, count);
}

// Inserts each position by its first key alone, largest first; false as
// soon as two keys neither come before the other (equal, or a NaN). While
// every key is distinct the comparison is a total order decided by the
// first key, so any sort gives the order Sort's steps give. Its comparisons
// are Sort's kind on keys Sort compares too: they raise no flag Sort does
// not raise.
template <typename Contact, typename Index>
VANTOREL_HOST_DEVICE bool OrderByDistinctFirstKeys(const Contact* records, Index* order, float* firstKeys, u64 count)
{
    firstKeys[0] = records[0].contactPoint.x;
    order[0] = 0;
    for (u64 i = 1; i < count; ++i) {
        const float key = records[i].contactPoint.x;
        u64 j = i;
        while (j > 0 && firstKeys[j - 1] < key) {
            firstKeys[j] = firstKeys[j - 1];
            order[j] = order[j - 1];
            --j;
        }
        if (j > 0 && !(key < firstKeys[j - 1])) {
            return false;
        }
        firstKeys[j] = key;
        order[j] = static_cast<Index>(i);
    }
    return true;
}

// Short sequences past which the insertion's shifts cost more than the
// selection's comparisons it saves.
inline constexpr u64 DistinctFirstKeysCutoff = ShortSortCutoff;

// order[0..count) takes the positions of records in the order Sort would
// leave them; the records stay as they are. firstKeys[0..count) is scratch.
template <typename Contact, typename Index>
VANTOREL_HOST_DEVICE void SortOrder(const Contact* records, Index* order, float* firstKeys, u64 count)
{
    // Detection seldom leaves two contacts at one x.
    if (count >= 1 && count <= DistinctFirstKeysCutoff && OrderByDistinctFirstKeys(records, order, firstKeys, count)) {
        return;
    }
    for (u64 i = 0; i < count; ++i) {
        order[i] = static_cast<Index>(i);
        firstKeys[i] = records[i].contactPoint.x;
    }
    SortSequence(IndexSequence<Contact, Index>{records, order, firstKeys}, count);
}

}  // namespace collision_response_order
