#pragma once

#include "engine/core/Types.h"
#include "engine/core/funckeys/CFuncKeys.h"

#include <span>
#include <vector>

// A key curve of real values, linear or constant between keys.
class CFuncKeysReal : public CFuncKeys {
public:
    enum ERealInterp : u32 {
        Linear = 0,
        Constant = 1,
    };

    struct Key {
        float x = 0.0f;
        float value = 0.0f;
    };

    CFuncKeysReal() = default;

    // Removes every key and value; the mode stays.
    void Reset() override;
    // Replaces all keys, in the given order, and sets the mode.
    void SetKeys(std::span<const Key> keys, ERealInterp interpolation);

    ERealInterp Interpolation() const { return interpolation_; }
    // Changes the mode for later evaluations; the keys are untouched.
    void SetInterpolation(ERealInterp interpolation) { interpolation_ = interpolation; }

    // No range check: the caller stays below KeyCount.
    float ValueAt(u32 index) const { return values_[index]; }

    // The value at x with the curve's mode, searching forward from keyIndex,
    // written to out and returned. Without keys, out keeps what the caller
    // put there (and is returned) and keyIndex becomes InvalidEngineIndex.
    float GetValue(float x, float& out, u32& keyIndex) const;
    // The value at x, searching forward from *keyIndex (from 0 when null),
    // which receives the key found; 0 for a curve without keys.
    float GetValue(float x, u32* keyIndex = nullptr) const;
    // The evaluation with an explicit mode and scan direction; the indices
    // and the blend are those of ComputeBlendCoef. Out is 0 without keys.
    void GetRealAt(float x, float& out, u32& keyIndex, u32& nextKeyIndex, float& blend,
                   ERealInterp interpolation, bool forward) const;

private:
    std::vector<float> values_;
    ERealInterp interpolation_ = Linear;
};
