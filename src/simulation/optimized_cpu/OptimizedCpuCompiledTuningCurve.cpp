/*
 * Compiles a key curve into flat tables and holds the evaluation paths too rare to be inline.
 * TryBuild copies the keys, then works out each key's tolerance window and each span's width while
 * noting which floating-point flags that arithmetic raises, so a later evaluation can replay them
 * without redoing it. TryRebind reuses finished tables for a curve with identical keys, and
 * EvaluateUnusual chooses between the tables and the curve itself. Building clears the thread's
 * exception flags, so it has to run between capturing and restoring the floating-point
 * environment.
 */
#include "simulation/optimized_cpu/OptimizedCpuCompiledTuningCurve.h"

#include "engine/core/binary32/Binary32.h"
#include "engine/core/funckeys/CFuncKeysReal.h"
#include "simulation/optimized_cpu/FloatingEnvironmentRestore.h"
#include "simulation/optimized_cpu/OptimizedCpuBinary32Math.h"

#include <bit>
#include <cfenv>
#include <cmath>
#include <exception>
#include <utility>

namespace vantorel::simulation {

namespace compiled_tuning_curve_detail {

constexpr double SpeedToKmh = static_cast<double>(3.6f);

struct Bound {
    float value = 0.0f;
    bool raisesInexact = false;
};

// The key window as the reference computes it, with the inexact flag that
// computation leaves. The barriers keep the arithmetic at run time and
// between the flag accesses.
Bound BuildBound(float position, bool upper)
{
    // Without this, a flag left by earlier arithmetic would be taken for one raised by this bound.
    std::feclearexcept(FE_ALL_EXCEPT);
    double widened = static_cast<double>(position);
    __asm__ volatile("" : "+x"(widened) : : "memory");
    double epsilon = static_cast<double>(CurveKeyEpsilon);
    __asm__ volatile("" : "+x"(epsilon) : : "memory");
    double sum = upper ? widened + epsilon : widened - epsilon;
    __asm__ volatile("" : "+x"(sum) : : "memory");
    Bound bound;
    // At position 1 the double sum with the epsilon is exact but does not fit in binary32, so the
    // inexactness comes from this narrowing. At position 0 the sum is the epsilon itself, which
    // narrows exactly.
    bound.value = Binary32::FromDouble(sum);
    __asm__ volatile("" : "+x"(bound.value) : : "memory");
    bound.raisesInexact = std::fetestexcept(FE_INEXACT) != 0;
    return bound;
}

bool IsZeroOrNormal(float value)
{
    // An exponent of all zeros means zero or subnormal, and all ones means infinity or NaN. The
    // sign is masked off for the zero test, so -0.0 passes, while 0x00000001 is subnormal and
    // fails.
    const u32 exponent = std::bit_cast<u32>(value) & 0x7F800000u;
    return (std::bit_cast<u32>(value) & 0x7FFFFFFFu) == 0 || (exponent != 0 && exponent != 0x7F800000u);
}

struct Width {
    float value = 0.0f;
    // Raised nothing but perhaps inexact, from and to zero or normal numbers:
    // the only flag a stored width must replay.
    bool plain = false;
    bool raisesInexact = false;
};

// A span's width as the lookup's blend subtracts it, with what that leaves.
Width BuildWidth(float start, float end)
{
    std::feclearexcept(FE_ALL_EXCEPT);
    __asm__ volatile("" : "+x"(start), "+x"(end) : : "memory");
    float width = end - start;
    __asm__ volatile("" : "+x"(width) : : "memory");
    const int raised = std::fetestexcept(FE_ALL_EXCEPT);
    Width result;
    result.value = width;
    result.raisesInexact = (raised & FE_INEXACT) != 0;
    // The values are classified as well as the flags because a subnormal operand can be subtracted
    // without raising any standard exception flag.
    result.plain = (raised & ~FE_INEXACT) == 0 && IsZeroOrNormal(start) && IsZeroOrNormal(end) && IsZeroOrNormal(width);
    return result;
}

}  // namespace compiled_tuning_curve_detail

// Everything is built in a local object and moved in at the end, so a half-filled set of tables
// never becomes visible. Each failure path clears this object, which also drops the tables of an
// earlier build.
bool OptimizedCpuCompiledTuningCurve::TryBuild(const CFuncKeysReal& curve) noexcept
{
    namespace detail = compiled_tuning_curve_detail;
    // Captured before BuildBound and BuildWidth clear the exception flags, as afterwards the
    // caller's flags would be lost.
    FloatingEnvironmentRestore environment;
    if (!environment.Captured()) {
        Clear();
        return false;
    }
    try {
        OptimizedCpuCompiledTuningCurve fresh;
        fresh.source_ = &curve;
        fresh.sourceStorageRevision_ = curve.StorageRevision();
        fresh.interpolation_ = curve.Interpolation();
        const std::size_t count = curve.KeyCount();
        fresh.positions_.resize(count);
        fresh.values_.resize(count);
        fresh.upperBounds_.resize(count);
        std::vector<float> lowerBounds(count);
        std::vector<u8> lowerRaisesInexact(count);
        std::vector<u8> upperRaisesInexact(count);
        fresh.positionsAreNondecreasing_ = true;
        for (std::size_t i = 0; i < count; ++i) {
            const float position = curve.XAt(static_cast<u32>(i));
            // Rejects infinities and NaN. A NaN would also slip past the order test below, since
            // each comparison with it is false.
            if ((std::bit_cast<u32>(position) & 0x7F800000u) == 0x7F800000u) {
                Clear();
                return false;
            }
            fresh.positions_[i] = position;
            fresh.values_[i] = curve.ValueAt(static_cast<u32>(i));
            const detail::Bound lower = detail::BuildBound(position, false);
            const detail::Bound upper = detail::BuildBound(position, true);
            lowerBounds[i] = lower.value;
            fresh.upperBounds_[i] = upper.value;
            lowerRaisesInexact[i] = lower.raisesInexact ? 1 : 0;
            upperRaisesInexact[i] = upper.raisesInexact ? 1 : 0;
            // Equal neighbours are allowed: 0, 5, 5 keeps the flag and 0, 5, 4 clears it. The
            // binary search over the upper bounds depends on this order.
            if (i > 0 && fresh.positions_[i - 1] > position) {
                fresh.positionsAreNondecreasing_ = false;
            }
        }
        // The reference lookup computes the first key's lower bound, the last
        // key's upper bound, then the windows of each span it passes.
        // Then the span's width, which its blend subtracts.
        fresh.spansArePlain_ = true;
        if (count >= 2) {
            fresh.lowerClampRaisesInexact_ = lowerRaisesInexact[0] != 0;
            // The lookup tests the lower end first, so reaching the upper clamp includes whatever
            // the lower bound raised.
            fresh.upperClampRaisesInexact_ = fresh.lowerClampRaisesInexact_ || upperRaisesInexact[count - 1] != 0;
            fresh.spans_.resize(count - 1);
            bool running = fresh.upperClampRaisesInexact_;
            for (std::size_t k = 0; k + 1 < count; ++k) {
                // Once true, this stays true for all later spans, because reaching them means
                // passing the earlier windows. The width's own flag is added only to its span, as
                // the lookup subtracts just the width of the span it stops at.
                running = running || lowerRaisesInexact[k] != 0 || upperRaisesInexact[k + 1] != 0;
                const detail::Width width = detail::BuildWidth(fresh.positions_[k], fresh.positions_[k + 1]);
                Span& span = fresh.spans_[k];
                span.start = fresh.positions_[k];
                span.width = width.value;
                // Two keys at 5 give width 0, so the blend is set to 0 without dividing and the
                // first key's value is returned. Keys at 0 and 10 with values 4 and 8 give x = 2.5
                // a blend of 0.25, hence 0.75 * 4 + 0.25 * 8 = 5.
                span.wide = std::fabs(width.value) >= detail::CurveKeyEpsilon;
                span.value = fresh.values_[k];
                span.nextValue = fresh.values_[k + 1];
                span.raisesInexact = running || width.raisesInexact;
                fresh.spansArePlain_ = fresh.spansArePlain_ && width.plain;
            }
        }
        fresh.spanCount_ = count >= 2 ? static_cast<u32>(count - 1) : 0u;
        if (count != 0) {
            fresh.firstLower_ = lowerBounds[0];
            fresh.lastUpper_ = fresh.upperBounds_[count - 1];
            fresh.firstValue_ = fresh.values_[0];
            fresh.lastValue_ = fresh.values_[count - 1];
        }
        // The inline path takes every normal input of a curve the tables
        // answer alone.
        fresh.inlineMagnitudeLimit_ =
            count >= 2 && fresh.positionsAreNondecreasing_ && fresh.spansArePlain_ ? 0x7F000000u : 0u;
        fresh.compiled_ = true;
        *this = std::move(fresh);
    } catch (const std::exception&) {
        // Leaves no source followed, so IsFor cannot accept tables from an earlier build after
        // this one failed.
        Clear();
        return false;
    }
    // If the caller's environment cannot be put back, the build counts as failed even though the
    // tables are complete.
    if (!environment.Restore()) {
        Clear();
        return false;
    }
    return true;
}

void OptimizedCpuCompiledTuningCurve::Clear() noexcept
{
    source_ = nullptr;
    positions_.clear();
    values_.clear();
    upperBounds_.clear();
    spans_.clear();
    sourceStorageRevision_ = 0;
    interpolation_ = 0;
    // Zero shuts the inline gate, as no unsigned value is below it. The open limit 0x7F000000
    // admits the largest finite magnitude, 0x7F7FFFFF - 0x00800000 = 0x7EFFFFFF, and stops
    // infinity, which gives exactly 0x7F000000.
    inlineMagnitudeLimit_ = 0;
    positionsAreNondecreasing_ = false;
    spansArePlain_ = false;
    lowerClampRaisesInexact_ = false;
    upperClampRaisesInexact_ = false;
    spanCount_ = 0;
    firstLower_ = 0.0f;
    lastUpper_ = 0.0f;
    firstValue_ = 0.0f;
    lastValue_ = 0.0f;
    compiled_ = false;
}

bool OptimizedCpuCompiledTuningCurve::TryRebind(const CFuncKeysReal& curve) noexcept
{
    const std::size_t count = curve.KeyCount();
    if (!compiled_ || positions_.size() != count) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const auto key = static_cast<u32>(i);
        // Compared as bits, so 0.0 and -0.0 count as different while a value that is the same NaN
        // matches. Members are written only after all keys have matched.
        if (std::bit_cast<u32>(curve.XAt(key)) != std::bit_cast<u32>(positions_[i])
            || std::bit_cast<u32>(curve.ValueAt(key)) != std::bit_cast<u32>(values_[i])) {
            return false;
        }
    }
    source_ = &curve;
    sourceStorageRevision_ = curve.StorageRevision();
    // Taken over rather than compared: no table depends on the mode, which is read at evaluation.
    interpolation_ = curve.Interpolation();
    return true;
}

template <bool Constant>
float OptimizedCpuCompiledTuningCurve::EvaluateUnusual(float x) const noexcept
{
    const bool zeroOrNormal = compiled_tuning_curve_detail::IsZeroOrNormal(x);
    // A one-key curve passes both table checks, so a zero or normal x skips the curve and gets the
    // stored value below.
    if (source_ != nullptr && !(zeroOrNormal && positionsAreNondecreasing_ && spansArePlain_)) {
        return Constant ? EvaluateConstantOnCurve(x) : EvaluateOnCurve(x);
    }
    // A curve of one key returns its value with no blend to compute; one
    // without keys, the 0 its first value was left at.
    if (spanCount_ == 0) {
        return firstValue_;
    }
    return EvaluateOnTables<Constant>(x);
}

// The inline callers in the header see only the declaration, so both variants must be instantiated
// here to link.
template float OptimizedCpuCompiledTuningCurve::EvaluateUnusual<false>(float) const noexcept;
template float OptimizedCpuCompiledTuningCurve::EvaluateUnusual<true>(float) const noexcept;

float OptimizedCpuCompiledTuningCurve::EvaluateOnCurve(float x) const noexcept
{
    // Dereferences source_ unchecked; EvaluateUnusual calls this only after testing it for null.
    return source_->GetValue(x);
}

float OptimizedCpuCompiledTuningCurve::EvaluateConstantOnCurve(float x) const noexcept
{
    float out = 0.0f;
    u32 keyIndex = 0;
    u32 nextKeyIndex = 1;
    float blend = 0.0f;
    // Passes the constant mode explicitly, overriding the curve's own. Only out is used; the key
    // indices and blend are discarded.
    source_->GetRealAt(x, out, keyIndex, nextKeyIndex, blend, CFuncKeysReal::Constant, true);
    return out;
}

float OptimizedCpuCompiledTuningCurve::ConvertSpeedToKmh(float speed) noexcept
{
    const double converted = static_cast<double>(speed) * compiled_tuning_curve_detail::SpeedToKmh;
    const u32 magnitude = std::bit_cast<u32>(speed) & 0x7FFFFFFFu;
    // Zero is excluded, so a car at rest takes the native narrowing. A speed of 10 gives about
    // 35.999999046, which rounds to 36.0f.
    if (magnitude != 0 && magnitude < 0x00800000u) {
        return Binary32::FromDouble(converted);
    }
    return OptimizedCpuBinary32FromDoubleX86Sse2(converted);
}

}  // namespace vantorel::simulation
