#pragma once

#include "engine/core/funckeys/CFuncKeysReal.h"

// A tuning's link to a key curve kept elsewhere (by the vehicle runtime, one
// storage per car). Copying the link copies the reference, not the curve.
// Evaluating through the link may switch the curve's interpolation, so one
// curve storage must never serve two cars or two threads.
class CSceneVehicleTuningCurve {
public:
    void Bind(CFuncKeysReal& curve) { curve_ = &curve; }
    void Reset() { curve_ = nullptr; }
    bool IsBound() const { return curve_ != nullptr; }
    // The linked curve, null unbound: one compare tells a cache whether the
    // link still points at the curve it was built from.
    const CFuncKeysReal* Target() const { return curve_; }
    // The curve lives outside the tuning, so a read-only tuning still reaches
    // it writable. Only for a bound link.
    CFuncKeysReal& Value() const { return *curve_; }
    // The curve at x; 0 unbound or without keys.
    float ValueAt(float x) const { return curve_ != nullptr ? curve_->GetValue(x) : 0.0f; }
    // The curve at x, searching forward from keyIndex; x itself unbound or
    // without keys.
    float ValueOrArgumentAt(float x, u32& keyIndex) const
    {
        float out = x;
        if (curve_ != nullptr) {
            curve_->GetValue(x, out, keyIndex);
        }
        return out;
    }

private:
    CFuncKeysReal* curve_ = nullptr;
};
