#include "engine/core/funckeys/CFuncKeys.h"

#include "engine/core/binary32/Binary32.h"

#include <cmath>

namespace funckeys_detail {

// The curve's key tolerance: a binary32 constant, widened for the bound sums.
constexpr float KeyTolerance = 1.0e-5f;

}  // namespace funckeys_detail

void CFuncKeys::Reset()
{
    positions_.clear();
    MarkStorageChanged();
}

float CFuncKeys::LowerKeyBound(float key)
{
    return Binary32::FromDouble(static_cast<double>(key) - static_cast<double>(funckeys_detail::KeyTolerance));
}

float CFuncKeys::UpperKeyBound(float key)
{
    return Binary32::FromDouble(static_cast<double>(key) + static_cast<double>(funckeys_detail::KeyTolerance));
}

bool CFuncKeys::IsWithinKeyBounds(float x, float lowerKey, float upperKey)
{
    // Both bounds are always computed, lower first: their rounding flags count.
    const float lower = LowerKeyBound(lowerKey);
    const float upper = UpperKeyBound(upperKey);
    if (std::isnan(x) || std::isnan(lower) || std::isnan(upper)) {
        return false;
    }
    return lower <= x && x <= upper;
}

void CFuncKeys::GetBoundingIndices(float x, u32& keyIndex, u32& nextKeyIndex, bool forward) const
{
    const u32 count = KeyCount();
    if (count == 0) {
        keyIndex = InvalidEngineIndex;
        nextKeyIndex = InvalidEngineIndex;
        return;
    }
    if (count == 1 || x < LowerKeyBound(positions_.front())) {
        keyIndex = 0;
        nextKeyIndex = 0;
        return;
    }
    if (x > UpperKeyBound(positions_.back())) {
        keyIndex = count - 1;
        nextKeyIndex = count - 1;
        return;
    }

    u32 current = keyIndex < count ? keyIndex : 0;
    // count + 1 spans: every span once, the last one back to the first key.
    for (u32 tested = 0; tested <= count; ++tested) {
        const u32 next = current + 1 < count ? current + 1 : 0;
        if (IsWithinKeyBounds(x, positions_[current], positions_[next])) {
            keyIndex = current;
            nextKeyIndex = next;
            return;
        }
        if (forward) {
            current = next;
        } else {
            current = current == 0 ? count - 1 : current - 1;
        }
    }
    // Only a value that fits no span (NaN, or keys out of order) gets here.
    keyIndex = current;
    nextKeyIndex = current + 1 < count ? current + 1 : 0;
}

bool CFuncKeys::ComputeBlendCoef(float x, u32& keyIndex, u32& nextKeyIndex, float& blend, bool forward) const
{
    GetBoundingIndices(x, keyIndex, nextKeyIndex, forward);
    if (keyIndex == InvalidEngineIndex) {
        return false;
    }
    if (keyIndex == nextKeyIndex) {
        blend = 0.0f;
        return true;
    }
    const float x0 = positions_[keyIndex];
    const float span = positions_[nextKeyIndex] - x0;
    blend = std::fabs(span) >= funckeys_detail::KeyTolerance ? (x - x0) / span : 0.0f;
    return true;
}
