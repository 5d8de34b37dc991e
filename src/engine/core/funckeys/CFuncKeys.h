#pragma once

#include "engine/core/Types.h"

#include <vector>

class OptimizedCpuVehicleForceAccess;

// A key curve's positions and the lookup that places an x between two keys.
// The storage revision lets derived caches tell when the keys changed.
class CFuncKeys {
public:
    CFuncKeys() = default;
    CFuncKeys(const CFuncKeys&) = default;
    CFuncKeys(CFuncKeys&&) = default;
    CFuncKeys& operator=(const CFuncKeys&) = default;
    CFuncKeys& operator=(CFuncKeys&&) = default;
    virtual ~CFuncKeys() = default;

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

protected:
    void MarkStorageChanged() { ++storageRevision_; }

    std::vector<float> positions_;

private:
    friend class ::OptimizedCpuVehicleForceAccess;

    u64 storageRevision_ = 0;
};
