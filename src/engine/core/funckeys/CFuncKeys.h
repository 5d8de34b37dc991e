#pragma once

#include "engine/core/Types.h"
#include "engine/core/binary32/FloatStatusFlags.h"

#include <atomic>
#include <cmath>
#include <vector>

namespace funckeys_detail {

inline constexpr u8 BoundRaisesNothing = 0;
inline constexpr u8 BoundRaisesInexact = 1;
inline constexpr u8 BoundIsRecomputed = 2;

// A cached bound with the status effect its computation would have had.
inline float ReplayBound(float bound, u8 effect)
{
    if (effect == BoundRaisesInexact) {
        binary32_flags::RaiseInexact();
    }
    return bound;
}

inline bool IsWithin(float x, float lower, float upper)
{
    if (std::isnan(x) || std::isnan(lower) || std::isnan(upper)) {
        return false;
    }
    return lower <= x && x <= upper;
}

// Changes of any curve's keys, on any thread, and curve destructions (a new
// curve may take a destroyed one's address).
inline std::atomic<u64> curveChanges{0};

}  // namespace funckeys_detail

// Raised by every change of any curve's keys, by every assignment and by
// every destruction: a cache that saw the same count at its last full check
// knows no curve's keys changed since. Not by a mode change, which the
// reference makes on hot paths: caches compare the mode themselves. Relaxed:
// a curve is only used on the thread that changes it, or after a hand-over
// that orders the two.
inline u64 FuncKeysChangeCount()
{
    return funckeys_detail::curveChanges.load(std::memory_order_relaxed);
}

// A key curve's positions and the lookup that places an x between two keys.
// The storage revision lets derived caches tell when the keys changed.
class CFuncKeys {
public:
    CFuncKeys() = default;
    CFuncKeys(const CFuncKeys&) = default;
    CFuncKeys(CFuncKeys&& other) noexcept;
    CFuncKeys& operator=(const CFuncKeys& other);
    CFuncKeys& operator=(CFuncKeys&& other) noexcept;
    virtual ~CFuncKeys();

    // Removes every key.
    virtual void Reset();

    u32 KeyCount() const { return static_cast<u32>(positions_.size()); }
    // No range check: the caller stays below KeyCount.
    float XAt(u32 index) const { return positions_[index]; }
    // Raised by one on every change of the keys; never by a mode change.
    u64 StorageRevision() const { return storageRevision_; }

    // Places x: both indices InvalidEngineIndex without keys, both the first
    // (last) key below (above) the curve's tolerant ends, else the span
    // [keyIndex, nextKeyIndex] found by scanning from keyIndex, wrapping from
    // the last key to the first. A backward scan walks the start down instead.
    void GetBoundingIndices(float x, u32& keyIndex, u32& nextKeyIndex, bool forward = true) const;
    // GetBoundingIndices, then the blend between the two keys (0 for one
    // index or a span shorter than the tolerance). False without keys.
    bool ComputeBlendCoef(float x, u32& keyIndex, u32& nextKeyIndex, float& blend, bool forward = true) const;

    // A key widened by the tolerance, in double and narrowed again: these
    // roundings decide which span a value near a key falls in.
    static float LowerKeyBound(float key);
    static float UpperKeyBound(float key);
    // No NaN among x and the two bounds, and lower bound <= x <= upper bound.
    static bool IsWithinKeyBounds(float x, float lowerKey, float upperKey);

    // The bounds of the key at index (below KeyCount), as LowerKeyBound and
    // UpperKeyBound give them, status flags included, without recomputing.
    float LowerBoundAt(u32 index) const;
    float UpperBoundAt(u32 index) const;
    // IsWithinKeyBounds on the keys at the two indices (below KeyCount),
    // from the cached bounds.
    bool IsWithinBoundsAt(float x, u32 lowerIndex, u32 upperIndex) const;

protected:
    // Every change of positions_ ends here: it also renews the key bounds.
    void MarkStorageChanged();
    void ClearMovedFrom() noexcept;
    static void CountChange() { funckeys_detail::curveChanges.fetch_add(1, std::memory_order_relaxed); }

    std::vector<float> positions_;

private:
    // One key's bounds, worked out once under round to nearest. A bound
    // whose computation raises more than inexact (a signalling NaN key) is
    // recomputed on every use instead.
    struct KeyBounds {
        float lower = 0.0f;
        float upper = 0.0f;
        u8 lowerEffect = 0;
        u8 upperEffect = 0;
    };
    static KeyBounds ComputeKeyBounds(float key);
    void RebuildKeyBounds();

    std::vector<KeyBounds> keyBounds_;
    // The effect every bound shares, or BoundIsRecomputed when they differ.
    u8 uniformBoundEffect_ = funckeys_detail::BoundIsRecomputed;
    u64 storageRevision_ = 0;
};

inline float CFuncKeys::LowerBoundAt(u32 index) const
{
    if (index >= keyBounds_.size() || keyBounds_[index].lowerEffect == funckeys_detail::BoundIsRecomputed) {
        return LowerKeyBound(positions_[index]);
    }
    return funckeys_detail::ReplayBound(keyBounds_[index].lower, keyBounds_[index].lowerEffect);
}

inline float CFuncKeys::UpperBoundAt(u32 index) const
{
    if (index >= keyBounds_.size() || keyBounds_[index].upperEffect == funckeys_detail::BoundIsRecomputed) {
        return UpperKeyBound(positions_[index]);
    }
    return funckeys_detail::ReplayBound(keyBounds_[index].upper, keyBounds_[index].upperEffect);
}

// Inline: the curve lookups of every force pass scan with it.
inline bool CFuncKeys::IsWithinBoundsAt(float x, u32 lowerIndex, u32 upperIndex) const
{
    const float lower = LowerBoundAt(lowerIndex);
    const float upper = UpperBoundAt(upperIndex);
    return funckeys_detail::IsWithin(x, lower, upper);
}
