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
    // One span between neighbouring keys, as the lookup reads it: its start,
    // its width as the blend subtracts it, whether the width reaches the
    // tolerance, and the key values. raisesInexact holds every inexact the
    // reference leaves on its way to this span: the windows it computes and
    // the width's subtraction.
    struct Span {
        float start = 0.0f;
        float width = 0.0f;
        float value = 0.0f;
        float nextValue = 0.0f;
        bool raisesInexact = false;
        bool wide = false;
    };

    // Off the inline path: curves of fewer than two keys, and
    // what the sidecar leaves to the curve itself (non-normal inputs, keys
    // out of order, spans whose width the tables cannot stand for).
    template <bool Constant>
    float EvaluateUnusual(float x) const noexcept;
    float EvaluateOnCurve(float x) const noexcept;
    float EvaluateConstantOnCurve(float x) const noexcept;
    // Both reads: the tables' fast gate, then the clamps or the span.
    template <bool Constant>
    float EvaluateAs(float x) const noexcept;
    // The clamps or the span's blend, for a curve of at least two keys.
    template <bool Constant>
    float EvaluateOnTables(float x) const noexcept;
    const Span& SpanFor(float x) const noexcept;
    // Whether the tables answer x without a look at the curve.
    bool TablesAnswer(float x) const noexcept;

    const CFuncKeysReal* source_ = nullptr;
    // What every evaluation reads first, ahead of the tables and in the
    // object's first line: the gate below which a normal input's magnitude
    // less the smallest normal takes the inline path (0 shuts it), the span
    // count (0 for fewer than two keys), the first key's lower and the last key's upper bound, and the
    // values a clamped evaluation returns, so that the clamps read none of
    // the tables.
    u32 inlineMagnitudeLimit_ = 0;
    u32 spanCount_ = 0;
    float firstLower_ = 0.0f;
    float lastUpper_ = 0.0f;
    float firstValue_ = 0.0f;
    float lastValue_ = 0.0f;
    unsigned interpolation_ = 0;
    bool positionsAreNondecreasing_ = false;
    // Every span's width came out exact or merely inexact, from and to
    // normal numbers or zero: nothing but inexact to replay.
    bool spansArePlain_ = false;
    bool lowerClampRaisesInexact_ = false;
    bool upperClampRaisesInexact_ = false;
    // The tables hold a build's result (kept by Detach, dropped by Clear).
    bool compiled_ = false;
    u64 sourceStorageRevision_ = 0;
    std::vector<float> positions_;
    std::vector<float> values_;
    std::vector<float> upperBounds_;
    std::vector<Span> spans_;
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

// The common read inline; what is rare, out of line.
[[gnu::always_inline]] inline bool OptimizedCpuCompiledTuningCurve::TablesAnswer(float x) const noexcept
{
    // Normal magnitudes alone, by one unsigned compare: zero and subnormals
    // wrap to the top and, with infinities and NaN, fail it.
    const u32 magnitude = std::bit_cast<u32>(x) & 0x7FFFFFFFu;
    return magnitude - 0x00800000u < inlineMagnitudeLimit_;
}

// For an x within the first key's lower and the last key's upper bound, on
// a curve of at least two keys: the span from the last key below the first
// key from 1 on whose upper bound reaches x. x is within the last key's, so
// the search ends below the last key and the next key never wraps to the
// first. The halving's trip count depends on the key count alone and its
// choice is arithmetic: nothing to mispredict.
[[gnu::always_inline]] inline const OptimizedCpuCompiledTuningCurve::Span&
OptimizedCpuCompiledTuningCurve::SpanFor(float x) const noexcept
{
    const float* upper = upperBounds_.data() + 1;
    std::size_t index = 0;
    std::size_t length = spanCount_;
    while (length > 1) {
        const std::size_t half = length / 2;
        // A mask rather than a conditional, which the compiler turns into a jump.
        const std::size_t below = static_cast<std::size_t>(upper[index + half - 1] < x);
        index += half & (std::size_t{0} - below);
        length -= half;
    }
    return spans_[index];
}

template <bool Constant>
[[gnu::always_inline]] inline float OptimizedCpuCompiledTuningCurve::EvaluateOnTables(float x) const noexcept
{
    // A clamped lookup returns its key's value with no blend to compute.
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
    const Span& span = SpanFor(x);
    if (span.raisesInexact) {
        compiled_tuning_curve_detail::RaiseInexactStatus();
    }
    const float blend = span.wide ? (x - span.start) / span.width : 0.0f;
    if (Constant || interpolation_ == compiled_tuning_curve_detail::ConstantInterpolation) {
        compiled_tuning_curve_detail::Keep(blend);
        return span.value;
    }
    const float weighted = (1.0f - blend) * span.value;
    const float weightedNext = blend * span.nextValue;
    return weighted + weightedNext;
}

template <bool Constant>
inline float OptimizedCpuCompiledTuningCurve::EvaluateAs(float x) const noexcept
{
    // A zero input (a car at rest) joins the inline path after the gate.
    if (TablesAnswer(x) || ((std::bit_cast<u32>(x) << 1) == 0 && inlineMagnitudeLimit_ != 0)) [[likely]] {
        return EvaluateOnTables<Constant>(x);
    }
    return EvaluateUnusual<Constant>(x);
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
