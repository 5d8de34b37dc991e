/*
 * Pairs each key position of the base class with a value at the same index. An evaluation lets the
 * base find the two keys and the blend, then mixes their values; changes to the keys must keep
 * both arrays equally long, since the lookups index the values unchecked.
 */
#include "engine/core/funckeys/CFuncKeysReal.h"

#include <utility>

void CFuncKeysReal::Reset()
{
    values_.clear();
    CFuncKeys::Reset();
}

void CFuncKeysReal::SetKeys(std::span<const Key> keys, ERealInterp interpolation)
{
    std::vector<float> positions;
    std::vector<float> values;
    positions.reserve(keys.size());
    values.reserve(keys.size());
    for (const Key& key : keys) {
        positions.push_back(key.x);
        values.push_back(key.value);
    }
    positions_ = std::move(positions);
    values_ = std::move(values);
    interpolation_ = interpolation;
    // Comes after the move, because it rebuilds the cached bounds from positions_.
    MarkStorageChanged();
}

void CFuncKeysReal::GetRealAt(float x, float& out, u32& keyIndex, u32& nextKeyIndex, float& blend,
                              ERealInterp interpolation, bool forward) const
{
    if (!ComputeBlendCoef(x, keyIndex, nextKeyIndex, blend, forward)) {
        out = 0.0f;
        return;
    }
    const float value = values_[keyIndex];
    // Equal indices mean x lies beyond an end or the curve has one key.
    if (interpolation == Constant || keyIndex == nextKeyIndex) {
        out = value;
        return;
    }
    // With blend 0.25 between 10 and 20 this gives 7.5 + 5 = 12.5.
    const float weighted = (1.0f - blend) * value;
    const float weightedNext = blend * values_[nextKeyIndex];
    out = weighted + weightedNext;
}

float CFuncKeysReal::GetValue(float x, float& out, u32& keyIndex) const
{
    u32 nextKeyIndex = 0;
    float blend = 0.0f;
    // Returns before GetRealAt, which would overwrite out with 0.
    if (KeyCount() == 0) {
        keyIndex = InvalidEngineIndex;
        return out;
    }
    GetRealAt(x, out, keyIndex, nextKeyIndex, blend, interpolation_, true);
    return out;
}

float CFuncKeysReal::GetValue(float x, u32* keyIndex) const
{
    u32 index = keyIndex != nullptr ? *keyIndex : 0;
    u32 nextKeyIndex = 0;
    float blend = 0.0f;
    float out = 0.0f;
    GetRealAt(x, out, index, nextKeyIndex, blend, interpolation_, true);
    if (keyIndex != nullptr) {
        *keyIndex = index;
    }
    return out;
}
