#pragma once

#include "engine/core/Types.h"
#include "engine/core/binary32/FloatStatusFlags.h"
#include "engine/core/funckeys/CFuncKeysReal.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <vector>

class CFuncKeysReal;

namespace vantorel::simulation {

// An exact sidecar of one key curve: the keys copied and every key's
// tolerance window precomputed with whether computing it raises inexact,
// so an evaluation by binary search gives the reference's value and leaves
// the reference's inexact flag, without allocating. Inputs it cannot answer
// exactly (non-normal inputs, keys out of order) go to the curve itself.
// It never follows later changes of its curve: owners check IsFor or
// IsStorageFor before use.
class OptimizedCpuCompiledTuningCurve final {
public:
    // The key below an in-range input and the key after it.
    struct Lookup {
        std::size_t index = 0;
        std::size_t next = 0;
        bool raisesInexact = false;
    };

    // Leaves the caller's floating-point environment as found. False, with
    // the sidecar empty, for a non-finite key position or when memory or the
    // environment cannot be had.
    bool TryBuild(const CFuncKeysReal& curve) noexcept;
    void Clear() noexcept;
    // Follows no curve any more but keeps what it compiled, so that a curve
    // given the same keys again (a run restarted) costs a compare, not a build.
    void Detach() noexcept { source_ = nullptr; }
    // Follows curve when its keys carry the bits this sidecar was compiled
    // from: every table derives from those bits alone. False, changing
    // nothing, otherwise or when nothing was compiled.
    bool TryRebind(const CFuncKeysReal& curve) noexcept;

    // Compiled from this curve object, whose keys have not changed since.
    // Inline: owners check it on every force pass.
    bool IsStorageFor(const CFuncKeysReal& curve) const noexcept
    {
        return source_ == &curve && curve.StorageRevision() == sourceStorageRevision_;
    }
    // And its interpolation mode has not changed either.
    bool IsFor(const CFuncKeysReal& curve) const noexcept { return IsStorageFor(curve) && HasModeOf(curve); }
    bool HasModeOf(const CFuncKeysReal& curve) const noexcept
    {
        return static_cast<unsigned>(curve.Interpolation()) == interpolation_;
    }

    // With the curve's compiled interpolation mode. Inline, as each force
    // pass makes a dozen.
    float Evaluate(float x) const noexcept;
    // With constant interpolation, whatever the curve's mode.
    float EvaluateConstant(float x) const noexcept;

    // Metres per second to kilometres per hour as the vehicle code converts:
    // the double product with 3.6f, narrowed natively except for subnormal
    // speeds. Only where the native binary32 path is selected.
    static float ConvertSpeedToKmh(float speed) noexcept;
    float EvaluateSpeed(float speed) const noexcept { return Evaluate(ConvertSpeedToKmh(speed)); }
    float EvaluateSpeedConstant(float speed) const noexcept { return EvaluateConstant(ConvertSpeedToKmh(speed)); }

private:
    // The inputs the sidecar leaves to the curve itself.
    float EvaluateOnCurve(float x) const noexcept;
    float EvaluateConstantOnCurve(float x) const noexcept;
    // Both reads: the lookup, its inexact flag and the blend the key
    // choice raises, then the key's value or the blend of two.
    template <bool Constant>
    float EvaluateAs(float x) const noexcept;
    Lookup LookupFor(float x) const noexcept;
    bool TakesFastPath(float x) const noexcept;
    // The lookup's blend between key k and its effective next key.
    float BlendFor(float x, const Lookup& lookup) const noexcept;

    const CFuncKeysReal* source_ = nullptr;
    // What every evaluation reads first, ahead of the tables and in the
    // object's first line: the key count, the first key's lower and the last
    // key's upper bound, and the values a clamped evaluation returns, so that
    // the clamps, which most evaluations take, read none of the tables.
    u32 count_ = 0;
    float firstLower_ = 0.0f;
    float lastUpper_ = 0.0f;
    float firstValue_ = 0.0f;
    float lastValue_ = 0.0f;
    unsigned interpolation_ = 0;
    bool positionsAreNondecreasing_ = false;
    bool lowerClampRaisesInexact_ = false;
    bool upperClampRaisesInexact_ = false;
    // The tables hold a build's result (kept by Detach, dropped by Clear).
    bool compiled_ = false;
    u64 sourceStorageRevision_ = 0;
    std::vector<float> positions_;
    std::vector<float> values_;
    std::vector<float> lowerBounds_;
    std::vector<float> upperBounds_;
    std::vector<u8> lowerRaisesInexact_;
    std::vector<u8> upperRaisesInexact_;
    std::vector<u8> orderedLookupRaisesInexact_;
};

namespace compiled_tuning_curve_detail {

// The reference's key tolerance, a binary32 constant widened for the sums.
inline constexpr float CurveKeyEpsilon = 1.0e-5f;
inline constexpr unsigned ConstantInterpolation = 1;

// One inexact add: cheaper than reading the status register to test the
// flag first, which stalls the pipeline on every evaluation.
inline void RaiseInexactStatus()
{
    binary32_flags::RaiseInexact();
}

// Keeps an otherwise unused result, so the operations behind it and their
// status flags happen as in the reference.
inline void Keep(float value)
{
    __asm__ volatile("" : : "x"(value));
}

}  // namespace compiled_tuning_curve_detail

// The three steps of an evaluation, inline into both evaluations: each
// force pass makes a dozen.
[[gnu::always_inline]] inline bool OptimizedCpuCompiledTuningCurve::TakesFastPath(float x) const noexcept
{
    const u32 magnitude = std::bit_cast<u32>(x) & 0x7FFFFFFFu;
    return positionsAreNondecreasing_ && (magnitude == 0 || (magnitude >= 0x00800000u && magnitude < 0x7F800000u));
}

// For an x within the first key's lower and the last key's upper bound, on
// a curve of at least two keys.
[[gnu::always_inline]] inline OptimizedCpuCompiledTuningCurve::Lookup
OptimizedCpuCompiledTuningCurve::LookupFor(float x) const noexcept
{
    const std::size_t count = count_;
    const float* upper = upperBounds_.data();
    // The first key from 1 on whose upper bound reaches x. x is within the
    // last key's, so the search ends below the last key and the next key
    // never wraps to the first. The halving's trip count depends on the key
    // count alone and its choice is arithmetic: nothing to mispredict.
    const float* base = upper + 1;
    std::size_t length = count - 1;
    while (length > 1) {
        const std::size_t half = length / 2;
        // A mask rather than a conditional, which the compiler turns into a jump.
        const std::size_t below = static_cast<std::size_t>(base[half - 1] < x);
        base += half & (std::size_t{0} - below);
        length -= half;
    }
    const std::size_t first = static_cast<std::size_t>(base - upper);
    return {first - 1, first, orderedLookupRaisesInexact_[first - 1] != 0};
}

[[gnu::always_inline]] inline float OptimizedCpuCompiledTuningCurve::BlendFor(float x, const Lookup& lookup) const noexcept
{
    const float x0 = positions_[lookup.index];
    const float span = positions_[lookup.next] - x0;
    return std::fabs(span) >= compiled_tuning_curve_detail::CurveKeyEpsilon ? (x - x0) / span : 0.0f;
}

template <bool Constant>
inline float OptimizedCpuCompiledTuningCurve::EvaluateAs(float x) const noexcept
{
    if (source_ != nullptr && !TakesFastPath(x)) {
        return Constant ? EvaluateConstantOnCurve(x) : EvaluateOnCurve(x);
    }
    // A clamped lookup, or a curve of one key, returns its key's value with
    // no blend to compute.
    if (count_ <= 1) {
        return count_ == 0 ? 0.0f : firstValue_;
    }
    if (x < firstLower_) {
        if (lowerClampRaisesInexact_) {
            compiled_tuning_curve_detail::RaiseInexactStatus();
        }
        return firstValue_;
    }
    if (x > lastUpper_) {
        if (upperClampRaisesInexact_) {
            compiled_tuning_curve_detail::RaiseInexactStatus();
        }
        return lastValue_;
    }
    const Lookup lookup = LookupFor(x);
    if (lookup.raisesInexact) {
        compiled_tuning_curve_detail::RaiseInexactStatus();
    }
    const std::size_t k = lookup.index;
    const float blend = BlendFor(x, lookup);
    if (Constant || interpolation_ == compiled_tuning_curve_detail::ConstantInterpolation) {
        compiled_tuning_curve_detail::Keep(blend);
        return values_[k];
    }
    const float weighted = (1.0f - blend) * values_[k];
    const float weightedNext = blend * values_[lookup.next];
    return weighted + weightedNext;
}

inline float OptimizedCpuCompiledTuningCurve::Evaluate(float x) const noexcept
{
    return EvaluateAs<false>(x);
}

inline float OptimizedCpuCompiledTuningCurve::EvaluateConstant(float x) const noexcept
{
    return EvaluateAs<true>(x);
}

}  // namespace vantorel::simulation
