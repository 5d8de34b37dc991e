#include "engine/core/funckeys/CFuncKeys.h"

#include "engine/core/binary32/Binary32.h"

#include <array>
#include <bit>
#include <cfenv>
#include <cmath>
#include <utility>

namespace funckeys_detail {

// The curve's key tolerance: a binary32 constant, widened for the bound sums.
constexpr float KeyTolerance = 1.0e-5f;

// What computing one bound left in the status flags, which were clear.
u8 EffectOfRaisedFlags(int raised)
{
    if (raised == 0) {
        return BoundRaisesNothing;
    }
    return raised == FE_INEXACT ? BoundRaisesInexact : BoundIsRecomputed;
}

// One bound computed between clearing and reading the flags; the volatile
// operand and result keep the arithmetic between the two.
template <typename Bound>
float ProbeBound(float key, Bound bound, u8& effect)
{
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile float operand = key;
    volatile float result = bound(operand);
    effect = EffectOfRaisedFlags(std::fetestexcept(FE_ALL_EXCEPT));
    return result;
}

// The lookup of two or more keys, each bound taken (with its status
// effect) in the order the tolerant scan needs it.
template <typename LowerAt, typename UpperAt>
void ScanBoundingIndices(float x, u32 count, u32& keyIndex, u32& nextKeyIndex, bool forward, LowerAt lowerAt,
                         UpperAt upperAt)
{
    if (x < lowerAt(0)) {
        keyIndex = 0;
        nextKeyIndex = 0;
        return;
    }
    if (x > upperAt(count - 1)) {
        keyIndex = count - 1;
        nextKeyIndex = count - 1;
        return;
    }
    u32 current = keyIndex < count ? keyIndex : 0;
    // count + 1 spans: every span once, the last one back to the first key.
    for (u32 tested = 0; tested <= count; ++tested) {
        const u32 next = current + 1 < count ? current + 1 : 0;
        // Both bounds are always taken, lower first.
        const float lower = lowerAt(current);
        const float upper = upperAt(next);
        if (IsWithin(x, lower, upper)) {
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

}  // namespace funckeys_detail

void CFuncKeys::MarkStorageChanged()
{
    ++storageRevision_;
    CountChange();
    RebuildKeyBounds();
}

// Assignment replaces the keys: the target's revision moves on rather than
// taking the source's, which may equal one the target had before.
CFuncKeys& CFuncKeys::operator=(const CFuncKeys& other)
{
    if (this != &other) {
        positions_ = other.positions_;
        keyBounds_ = other.keyBounds_;
        uniformBoundEffect_ = other.uniformBoundEffect_;
        ++storageRevision_;
        CountChange();
    }
    return *this;
}

CFuncKeys& CFuncKeys::operator=(CFuncKeys&& other) noexcept
{
    if (this != &other) {
        positions_ = std::move(other.positions_);
        keyBounds_ = std::move(other.keyBounds_);
        uniformBoundEffect_ = other.uniformBoundEffect_;
        ++storageRevision_;
        other.ClearMovedFrom();
        CountChange();
    }
    return *this;
}

CFuncKeys::CFuncKeys(CFuncKeys&& other) noexcept
    : positions_(std::move(other.positions_)),
      keyBounds_(std::move(other.keyBounds_)),
      uniformBoundEffect_(other.uniformBoundEffect_),
      storageRevision_(other.storageRevision_)
{
    other.ClearMovedFrom();
    CountChange();
}

// The source of a move is left without keys, and says so.
void CFuncKeys::ClearMovedFrom() noexcept
{
    positions_.clear();
    keyBounds_.clear();
    uniformBoundEffect_ = funckeys_detail::BoundIsRecomputed;
    ++storageRevision_;
}

CFuncKeys::~CFuncKeys()
{
    CountChange();
}

CFuncKeys::KeyBounds CFuncKeys::ComputeKeyBounds(float key)
{
    KeyBounds bounds;
    bounds.lower = funckeys_detail::ProbeBound(key, &LowerKeyBound, bounds.lowerEffect);
    bounds.upper = funckeys_detail::ProbeBound(key, &UpperKeyBound, bounds.upperEffect);
    // Widening a subnormal key raises the denormal-operand flag, which the
    // C library's flags do not show.
    if (std::fpclassify(key) == FP_SUBNORMAL) {
        bounds.lowerEffect = funckeys_detail::BoundIsRecomputed;
        bounds.upperEffect = funckeys_detail::BoundIsRecomputed;
    }
    return bounds;
}

void CFuncKeys::RebuildKeyBounds()
{
    // A key's bounds and their status effects depend on its bits alone, and
    // curves take the same keys run after run: a thread keeps what it
    // probed, so that known keys need no probe. Only under round to nearest
    // with the flags saved, the conditions the probes themselves run in.
    struct KnownKey {
        u32 bits = 0;
        bool known = false;
        KeyBounds bounds;
    };
    static constexpr u32 KnownKeySlots = 256;
    static thread_local std::array<KnownKey, KnownKeySlots> knownKeys{};

    std::vector<KeyBounds> bounds(positions_.size());
    // The caller's flags and rounding come back as they were; the bounds are
    // those of the simulation's round to nearest.
    std::fexcept_t savedFlags{};
    const bool flagsSaved = std::fegetexceptflag(&savedFlags, FE_ALL_EXCEPT) == 0;
    const int savedRounding = std::fegetround();
    const bool knownUsable = flagsSaved && savedRounding == FE_TONEAREST;
    bool probed = false;
    bool nearest = false;
    for (std::size_t i = 0; i < positions_.size(); ++i) {
        const u32 bits = std::bit_cast<u32>(positions_[i]);
        KnownKey& slot = knownKeys[(bits * 0x9E3779B1u) >> 24];
        if (knownUsable && slot.known && slot.bits == bits) {
            bounds[i] = slot.bounds;
            continue;
        }
        if (!probed) {
            nearest = savedRounding == FE_TONEAREST || std::fesetround(FE_TONEAREST) == 0;
            probed = true;
        }
        bounds[i] = ComputeKeyBounds(positions_[i]);
        if (!flagsSaved || !nearest) {
            bounds[i].lowerEffect = funckeys_detail::BoundIsRecomputed;
            bounds[i].upperEffect = funckeys_detail::BoundIsRecomputed;
        } else if (knownUsable) {
            slot = {bits, true, bounds[i]};
        }
    }
    if (probed) {
        if (savedRounding != FE_TONEAREST && savedRounding >= 0) {
            std::fesetround(savedRounding);
        }
        if (flagsSaved) {
            std::fesetexceptflag(&savedFlags, FE_ALL_EXCEPT);
        }
    }
    u8 uniform = bounds.empty() ? funckeys_detail::BoundIsRecomputed : bounds.front().lowerEffect;
    for (const KeyBounds& key : bounds) {
        if (key.lowerEffect != uniform || key.upperEffect != uniform) {
            uniform = funckeys_detail::BoundIsRecomputed;
        }
    }
    keyBounds_ = std::move(bounds);
    uniformBoundEffect_ = uniform;
}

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
    return funckeys_detail::IsWithin(x, lower, upper);
}

void CFuncKeys::GetBoundingIndices(float x, u32& keyIndex, u32& nextKeyIndex, bool forward) const
{
    const u32 count = KeyCount();
    if (count == 0) {
        keyIndex = InvalidEngineIndex;
        nextKeyIndex = InvalidEngineIndex;
        return;
    }
    if (count == 1) {
        keyIndex = 0;
        nextKeyIndex = 0;
        return;
    }
    if (keyBounds_.size() == count && uniformBoundEffect_ != funckeys_detail::BoundIsRecomputed) {
        // Every scan computes at least the first lower bound, and all bounds
        // have the same effect: replayed once, the plain values serve.
        static_cast<void>(funckeys_detail::ReplayBound(0.0f, uniformBoundEffect_));
        const KeyBounds* bounds = keyBounds_.data();
        funckeys_detail::ScanBoundingIndices(
            x, count, keyIndex, nextKeyIndex, forward, [bounds](u32 i) { return bounds[i].lower; },
            [bounds](u32 i) { return bounds[i].upper; });
        return;
    }
    funckeys_detail::ScanBoundingIndices(
        x, count, keyIndex, nextKeyIndex, forward, [this](u32 i) { return LowerBoundAt(i); },
        [this](u32 i) { return UpperBoundAt(i); });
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
