#include "engine/physics/collision/CollisionResponseSort.h"

#include <array>
#include <cstdint>
#include <utility>

namespace collision_response_sort_detail {

using Index = std::uint64_t;

// Ranges up to this size take the selection sort.
inline constexpr Index ShortSortCutoff = 8;
// The larger part is pushed and the smaller one sorted at once, so this
// many ranges always suffice.
inline constexpr std::size_t StackCapacity = 30;

// For each key: +1 unless other <= this (so also for any NaN), -1 when
// other < this, else the next key.
int CompareKey(float own, float other)
{
    if (!(other <= own)) {
        return 1;
    }
    if (other < own) {
        return -1;
    }
    return 0;
}

int CompareVector(const GmVec3& own, const GmVec3& other)
{
    if (const int x = CompareKey(own.x, other.x); x != 0) {
        return x;
    }
    if (const int y = CompareKey(own.y, other.y); y != 0) {
        return y;
    }
    return CompareKey(own.z, other.z);
}

class ResponseSorter {
public:
    explicit ResponseSorter(std::span<SHmsPhysicalCollision> records) : records_(records) {}

    void Run();

private:
    int Cmp(Index i, Index j) const { return records_[i].CompareForCollisionResponseSort(records_[j]); }
    void Swap(Index i, Index j)
    {
        if (i != j) {
            std::swap(records_[i], records_[j]);
        }
    }
    // Largest to the end, one position at a time.
    void ShortSort(Index low, Index high);

    std::span<SHmsPhysicalCollision> records_;
};

void ResponseSorter::ShortSort(Index low, Index high)
{
    while (high > low) {
        Index selected = low;
        for (Index candidate = low + 1; candidate <= high; ++candidate) {
            if (Cmp(candidate, selected) > 0) {
                selected = candidate;
            }
        }
        Swap(selected, high);
        high = high - 1;
    }
}

void ResponseSorter::Run()
{
    if (records_.size() < 2) {
        return;
    }
    std::array<std::pair<Index, Index>, StackCapacity> stack{};
    std::size_t depth = 0;
    Index low = 0;
    Index high = records_.size() - 1;

    for (;;) {
        const Index size = high - low + 1;
        bool sortNow = false;
        if (size <= ShortSortCutoff) {
            ShortSort(low, high);
        } else {
            Index mid = low + size / 2;
            if (Cmp(low, mid) > 0) {
                Swap(low, mid);
            }
            if (Cmp(low, high) > 0) {
                Swap(low, high);
            }
            if (Cmp(mid, high) > 0) {
                Swap(mid, high);
            }

            Index lo = low;
            Index hi = high;
            for (;;) {
                if (mid > lo) {
                    do {
                        lo = lo + 1;
                    } while (lo < mid && Cmp(lo, mid) <= 0);
                }
                if (mid <= lo) {
                    do {
                        lo = lo + 1;
                    } while (lo <= high && Cmp(lo, mid) <= 0);
                }
                do {
                    hi = hi - 1;
                } while (hi > mid && Cmp(hi, mid) > 0);
                if (hi < lo) {
                    break;
                }
                Swap(lo, hi);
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
                } while (hi > mid && Cmp(hi, mid) == 0);
            }
            if (mid >= hi) {
                do {
                    hi = hi - 1;
                } while (hi > low && Cmp(hi, mid) == 0);
            }

            if (hi - low >= high - lo) {
                if (low < hi) {
                    stack[depth++] = {low, hi};
                }
                if (lo < high) {
                    low = lo;
                    sortNow = true;
                }
            } else {
                if (lo < high) {
                    stack[depth++] = {lo, high};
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
        low = stack[depth].first;
        high = stack[depth].second;
    }
}

}  // namespace collision_response_sort_detail

int SHmsPhysicalCollision::CompareForCollisionResponseSort(const SHmsPhysicalCollision& other) const
{
    namespace d = collision_response_sort_detail;
    if (const int point = d::CompareVector(contactPoint, other.contactPoint); point != 0) {
        return point;
    }
    if (const int normal = d::CompareVector(impulseNormal, other.impulseNormal); normal != 0) {
        return normal;
    }
    if (const int shift = d::CompareVector(separation, other.separation); shift != 0) {
        return shift;
    }
    return !sphereMergePrimary && other.sphereMergePrimary ? -1 : 1;
}

void SortCollisionsForResponse(std::span<SHmsPhysicalCollision> records)
{
    collision_response_sort_detail::ResponseSorter(records).Run();
}
