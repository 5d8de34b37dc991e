/*
 * Checks curves made of keys: which pair of keys a position falls between, and the value read from
 * that pair. Each key is widened by a small tolerance at both ends; a lookup clamps outside the
 * first and last keys and otherwise scans from a start index, wrapping round, until a span holds
 * the position. The widened ends are stored with the curve, so many tests compare stored bounds
 * with freshly computed ones, in their bits and in the floating-point flags they leave. Others
 * follow the counters that tell caches when keys have changed.
 */
#include "engine/core/Types.h"
#include "engine/core/binary32/Binary32.h"
#include "engine/core/funckeys/CFuncKeysReal.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace c_func_keys_real_test {

// Goes through SetKeys, so each curve built here has its bounds stored and its revision moved
// once.
CFuncKeysReal MakeCurve(const std::vector<CFuncKeysReal::Key>& keys,
                        CFuncKeysReal::ERealInterp mode = CFuncKeysReal::Linear)
{
    CFuncKeysReal curve;
    curve.SetKeys(keys, mode);
    return curve;
}

// Comparing bits tells 0 from -0 and lets equal NaNs match, which a float comparison would not.
u32 Bits(float value)
{
    return std::bit_cast<u32>(value);
}

float Below(float value)
{
    return std::nextafter(value, -std::numeric_limits<float>::infinity());
}

float Above(float value)
{
    return std::nextafter(value, std::numeric_limits<float>::infinity());
}

// The tolerant ends of a key, as the lookup must compute them.
float LowerOf(float key)
{
    // The tolerance is the binary32 value of 1e-5 widened to double, not the double 1e-5.
    // Subtracting in double and narrowing once can give other bits than subtracting in float.
    return Binary32::FromDouble(static_cast<double>(key) - static_cast<double>(1.0e-5f));
}

float UpperOf(float key)
{
    return Binary32::FromDouble(static_cast<double>(key) + static_cast<double>(1.0e-5f));
}

TEST(CFuncKeys, KeyBoundsAreTheKeyWidenedInDoubleAndNarrowed)
{
    // At 100 floats are about 7.6e-6 apart, so each bound ends up one float away from the key. At
    // 1e-7 the tolerance exceeds the key and the lower bound is negative.
    for (const float key : {0.0f, 1.0f, -3.5f, 100.0f, 1.0e-7f}) {
        EXPECT_EQ(Bits(CFuncKeys::LowerKeyBound(key)), Bits(LowerOf(key))) << key;
        EXPECT_EQ(Bits(CFuncKeys::UpperKeyBound(key)), Bits(UpperOf(key))) << key;
    }
}

TEST(CFuncKeys, EmptyCurveHasNoIndexAndEvaluatesToZero)
{
    CFuncKeysReal curve;
    // Starts at a plausible index, so a lookup that left it untouched would fail.
    u32 key = 5;
    u32 next = 5;
    curve.GetBoundingIndices(1.0f, key, next);
    EXPECT_EQ(key, InvalidEngineIndex);
    EXPECT_EQ(next, InvalidEngineIndex);

    // The forms differ on an empty curve: this one gives 0, the out form keeps and returns the
    // caller's 30, and GetRealAt overwrites the 7 with 0.
    EXPECT_EQ(Bits(curve.GetValue(1.0f)), Bits(0.0f));
    float out = 30.0f;
    u32 index = 0;
    EXPECT_EQ(curve.GetValue(1.0f, out, index), 30.0f);  // nothing placed: out kept
    EXPECT_EQ(out, 30.0f);
    EXPECT_EQ(index, InvalidEngineIndex);

    float blend = 0.5f;
    out = 7.0f;
    curve.GetRealAt(1.0f, out, key, next, blend, CFuncKeysReal::Linear, true);
    EXPECT_EQ(Bits(out), Bits(0.0f));
}

// Expected pair for one position; equal indices mean that the lookup clamped to an end key.
struct BoundCase {
    const char* name;
    float x;
    u32 key;
    u32 next;
};

TEST(CFuncKeys, LookupAtTheToleranceEndsOfFirstAndLastKeys)
{
    const CFuncKeysReal curve = MakeCurve({{1.0f, 10.0f}, {2.0f, 20.0f}, {3.0f, 30.0f}});
    const float lower = LowerOf(1.0f);
    const float upper = UpperOf(3.0f);
    const BoundCase cases[] = {
        {"just outside the first key", Below(lower), 0, 0},
        {"on the first key's lower end", lower, 0, 1},
        {"exactly on the first key", 1.0f, 0, 1},
        {"inside the second span", 2.5f, 1, 2},
        {"on the last key's upper end", upper, 1, 2},
        {"just outside the last key", Above(upper), 2, 2},
        {"far below", -1.0e6f, 0, 0},
        {"far above", 1.0e6f, 2, 2},
    };
    for (const BoundCase& c : cases) {
        // The key passed in is also where the scan starts, so it is set to 0 for every case.
        u32 key = 0;
        u32 next = 0;
        curve.GetBoundingIndices(c.x, key, next);
        EXPECT_EQ(key, c.key) << c.name;
        EXPECT_EQ(next, c.next) << c.name;
    }

    // Clamped lookups give the end values exactly; just inside, the blend is
    // extrapolated a hair beyond the key.
    EXPECT_EQ(Bits(curve.GetValue(Below(lower))), Bits(10.0f));
    EXPECT_EQ(Bits(curve.GetValue(Above(upper))), Bits(30.0f));
    // The blend is about -1e-5, because the position lies before the first key, so the value is
    // about 1.00001 * 10 - 0.00001 * 20 = 9.9999.
    const float blend = (lower - 1.0f) / 1.0f;
    const float inside = (1.0f - blend) * 10.0f + blend * 20.0f;
    EXPECT_EQ(Bits(curve.GetValue(lower)), Bits(inside));
    EXPECT_LT(inside, 10.0f);
}

TEST(CFuncKeys, BoundaryBetweenSpansGoesToTheFirstSpanThatHoldsIt)
{
    // A value within the tolerance of a middle key lies in both spans; the
    // forward scan from key 0 stops at the earlier one.
    const CFuncKeysReal curve = MakeCurve({{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 2.0f}});
    u32 key = 0;
    u32 next = 0;
    curve.GetBoundingIndices(Above(1.0f), key, next);
    EXPECT_EQ(key, 0u);
    EXPECT_EQ(next, 1u);
    // The same position started from key 1 stays in the second span, whose tolerant lower end is
    // below 1.
    key = 1;
    curve.GetBoundingIndices(Above(1.0f), key, next);
    EXPECT_EQ(key, 1u);
    EXPECT_EQ(next, 2u);
}

TEST(CFuncKeys, SpanShorterThanTheToleranceBlendsNothing)
{
    // The span of 2^-18 is below the tolerance of 1e-5, so the blend is set to 0. Dividing would
    // give 0.5 at the midpoint and a value of 15 instead of 10.
    const float second = 1.0f + 0x1p-18f;  // about 3.8e-6 after the first key
    const CFuncKeysReal curve = MakeCurve({{1.0f, 10.0f}, {second, 20.0f}});
    u32 key = 0;
    u32 next = 0;
    float blend = -1.0f;
    ASSERT_TRUE(curve.ComputeBlendCoef(1.0f + 0x1p-19f, key, next, blend));
    EXPECT_EQ(key, 0u);
    EXPECT_EQ(next, 1u);
    EXPECT_EQ(Bits(blend), Bits(0.0f));
    EXPECT_EQ(Bits(curve.GetValue(1.0f + 0x1p-19f)), Bits(10.0f));

    // A span of exactly the tolerance does blend.
    const CFuncKeysReal wide = MakeCurve({{0.0f, 0.0f}, {1.0e-5f, 1.0f}});
    // The limit itself is not too short: half of 1e-5 over 1e-5 gives a blend of 0.5.
    ASSERT_TRUE(wide.ComputeBlendCoef(0.5e-5f, key, next, blend));
    EXPECT_EQ(Bits(blend), Bits(0.5e-5f / 1.0e-5f));
}

TEST(CFuncKeys, ScanStartsAtTheGivenIndexAndWrapsAround)
{
    const CFuncKeysReal ordered = MakeCurve({{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 2.0f}, {3.0f, 3.0f}});
    // From key 2 the scan tries spans 2-3 and 3-0 before 0-1 holds 0.5.
    u32 key = 2;
    u32 next = 0;
    ordered.GetBoundingIndices(0.5f, key, next);
    EXPECT_EQ(key, 0u);
    EXPECT_EQ(next, 1u);
    key = InvalidEngineIndex;  // an index past the keys starts at key 0
    ordered.GetBoundingIndices(2.5f, key, next);
    EXPECT_EQ(key, 2u);
    EXPECT_EQ(next, 3u);

    // With the curve ending where it starts, the span from the last key back
    // to the first is found when the scan reaches it first.
    const CFuncKeysReal loop = MakeCurve({{1.0f, 10.0f}, {5.0f, 50.0f}, {1.0f, 30.0f}});
    // Span 1-2 runs from 5 down to 1 and cannot hold 1.0, so the next one tried, from key 2 back
    // to key 0, is the one found.
    key = 1;
    loop.GetBoundingIndices(1.0f, key, next);
    EXPECT_EQ(key, 2u);
    EXPECT_EQ(next, 0u);
    key = 1;
    // The pointer is read as the start of the scan and written with the key found.
    EXPECT_EQ(Bits(loop.GetValue(1.0f, &key)), Bits(30.0f));  // zero span: value of key 2
    EXPECT_EQ(key, 2u);
    EXPECT_EQ(Bits(loop.GetValue(1.0f)), Bits(10.0f));  // from key 0: span 0-1
}

TEST(CFuncKeys, NanMatchesNoSpanAndEndsOnTheSecondKey)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const CFuncKeysReal linear = MakeCurve({{0.0f, 1.0f}, {1.0f, 2.0f}, {2.0f, 3.0f}});
    u32 key = 0;
    u32 next = 0;
    // Every comparison with NaN is false, so neither end clamps and no span matches. The scan
    // makes one test more than there are keys: with three keys, four steps from 0 end on key 1.
    linear.GetBoundingIndices(nan, key, next);
    EXPECT_EQ(key, 1u);
    EXPECT_EQ(next, 2u);
    EXPECT_TRUE(std::isnan(linear.GetValue(nan)));

    const CFuncKeysReal constant = MakeCurve({{0.0f, 1.0f}, {1.0f, 2.0f}}, CFuncKeysReal::Constant);
    key = 0;
    constant.GetBoundingIndices(nan, key, next);
    // With two keys, three steps from 0 also end on key 1, whose following key wraps to 0.
    EXPECT_EQ(key, 1u);
    EXPECT_EQ(next, 0u);
    // Constant mode returns the value of the key and does not blend, so the NaN does not spread to
    // the result.
    EXPECT_EQ(Bits(constant.GetValue(nan)), Bits(2.0f));
}

TEST(CFuncKeysReal, LinearAndConstantModes)
{
    CFuncKeysReal curve = MakeCurve({{0.0f, 1.0f}, {4.0f, 3.0f}});
    const float x = 1.3f;
    // The blend is 1.3 / 4 = 0.325 and the value about 0.675 + 0.975 = 1.65. It is worked out in
    // the same order as the curve should use, so that the bits agree.
    const float blend = (x - 0.0f) / 4.0f;
    const float linear = (1.0f - blend) * 1.0f + blend * 3.0f;
    EXPECT_EQ(Bits(curve.GetValue(x)), Bits(linear));

    curve.SetInterpolation(CFuncKeysReal::Constant);
    EXPECT_EQ(curve.Interpolation(), CFuncKeysReal::Constant);
    // Constant mode holds the value of the earlier key across the whole span.
    EXPECT_EQ(Bits(curve.GetValue(x)), Bits(1.0f));

    // GetRealAt takes its mode from the caller, not the curve.
    float out = 0.0f;
    u32 key = 0;
    u32 next = 1;
    float outBlend = 0.0f;
    curve.GetRealAt(x, out, key, next, outBlend, CFuncKeysReal::Linear, true);
    EXPECT_EQ(Bits(out), Bits(linear));
    EXPECT_EQ(Bits(outBlend), Bits(blend));
    EXPECT_EQ(key, 0u);
    EXPECT_EQ(next, 1u);

    // A single key is every x's value, in either mode.
    CFuncKeysReal single = MakeCurve({{2.0f, 7.0f}});
    EXPECT_EQ(Bits(single.GetValue(-100.0f)), Bits(7.0f));
    single.SetInterpolation(CFuncKeysReal::Constant);
    EXPECT_EQ(Bits(single.GetValue(100.0f)), Bits(7.0f));
}

TEST(CFuncKeysReal, OutFormWritesTheValueAndTheKeyFound)
{
    const CFuncKeysReal curve = MakeCurve({{0.0f, 0.0f}, {1.0f, 10.0f}, {2.0f, 20.0f}});
    float out = 30.0f;
    u32 key = 0;
    // The position is halfway between 10 and 20 and the arithmetic is exact, so plain float
    // equality is enough.
    EXPECT_EQ(curve.GetValue(1.5f, out, key), 15.0f);
    EXPECT_EQ(out, 15.0f);
    EXPECT_EQ(key, 1u);
}

TEST(CFuncKeysReal, StorageRevisionFollowsKeyChangesOnly)
{
    CFuncKeysReal curve;
    // Later checks count from this value, so they do not depend on where a new curve's revision
    // starts.
    const u64 initial = curve.StorageRevision();
    const std::vector<CFuncKeysReal::Key> keys = {{0.0f, 1.0f}, {1.0f, 2.0f}};
    curve.SetKeys(keys, CFuncKeysReal::Linear);
    EXPECT_EQ(curve.StorageRevision(), initial + 1);
    ASSERT_EQ(curve.KeyCount(), 2u);
    EXPECT_EQ(curve.XAt(1), 1.0f);
    EXPECT_EQ(curve.ValueAt(1), 2.0f);

    curve.SetInterpolation(CFuncKeysReal::Constant);
    EXPECT_EQ(curve.StorageRevision(), initial + 1);

    curve.SetKeys(keys, CFuncKeysReal::Constant);  // same keys: still a replacement
    EXPECT_EQ(curve.StorageRevision(), initial + 2);

    CFuncKeys& base = curve;
    // Called through the base class on purpose: only a virtual Reset can clear the values along
    // with the positions.
    base.Reset();  // virtual: the values go too
    EXPECT_EQ(curve.StorageRevision(), initial + 3);
    EXPECT_EQ(curve.KeyCount(), 0u);
    EXPECT_EQ(Bits(curve.GetValue(0.5f)), Bits(0.0f));
    // Reset drops the keys but keeps the interpolation mode.
    EXPECT_EQ(curve.Interpolation(), CFuncKeysReal::Constant);
}

// Caches skip their key checks while the change count holds, so every way a
// curve's keys can change has to move it; mode changes (compared by the
// caches themselves, and made on hot reference paths) and reads must not.
TEST(CFuncKeysReal, EveryChangeOfKeysMovesTheChangeCount)
{
    const std::vector<CFuncKeysReal::Key> keys = {{0.0f, 1.0f}, {1.0f, 2.0f}};
    const std::vector<CFuncKeysReal::Key> otherKeys = {{0.0f, 5.0f}, {3.0f, 6.0f}};
    // One operation and whether it must move the count. The lambdas capture nothing, which lets
    // them convert to plain function pointers.
    struct Case {
        const char* name;
        void (*change)(CFuncKeysReal& curve, CFuncKeysReal& other);
        bool moves;
    };
    // The row with the destroyed curve touches neither argument and must still move the count, so
    // the count does not belong to one curve.
    const Case cases[] = {
        {"new keys", [](CFuncKeysReal& c, CFuncKeysReal&) { c.SetKeys({}, CFuncKeysReal::Linear); }, true},
        {"reset", [](CFuncKeysReal& c, CFuncKeysReal&) { c.Reset(); }, true},
        {"another mode", [](CFuncKeysReal& c, CFuncKeysReal&) { c.SetInterpolation(CFuncKeysReal::Constant); }, false},
        {"copied over", [](CFuncKeysReal& c, CFuncKeysReal& o) { c = o; }, true},
        {"moved over", [](CFuncKeysReal& c, CFuncKeysReal& o) { c = std::move(o); }, true},
        {"moved away", [](CFuncKeysReal& c, CFuncKeysReal&) { CFuncKeysReal taken(std::move(c)); }, true},
        {"a curve destroyed", [](CFuncKeysReal&, CFuncKeysReal&) { const CFuncKeysReal gone; }, true},
        {"the same mode", [](CFuncKeysReal& c, CFuncKeysReal&) { c.SetInterpolation(CFuncKeysReal::Linear); }, false},
        {"a read", [](CFuncKeysReal& c, CFuncKeysReal&) { static_cast<void>(c.GetValue(0.5f)); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFuncKeysReal curve = MakeCurve(keys);
        CFuncKeysReal other = MakeCurve(otherKeys);
        // Read after both curves are built, since building them moves the count as well.
        const u64 before = FuncKeysChangeCount();
        c.change(curve, other);
        // Asks only whether the count differs, because one operation may move it more than once.
        EXPECT_EQ(FuncKeysChangeCount() != before, c.moves);
    }
}

// A curve given another's keys gets a revision of its own, even when the
// two revisions were equal.
TEST(CFuncKeysReal, AssignedOrMovedFromCurvesMoveTheirRevision)
{
    CFuncKeysReal curve = MakeCurve({{0.0f, 1.0f}, {1.0f, 2.0f}});
    CFuncKeysReal other = MakeCurve({{0.0f, 5.0f}, {3.0f, 6.0f}});
    const u64 revision = curve.StorageRevision();
    // Both curves had a single SetKeys, so a copied revision could equal the old one and hide the
    // change from whoever compares it.
    curve = other;
    EXPECT_NE(curve.StorageRevision(), revision);
    EXPECT_EQ(curve.ValueAt(0), 5.0f);

    const u64 otherRevision = other.StorageRevision();
    CFuncKeysReal taken(std::move(other));
    // The source is left empty, so its own revision has to move too.
    EXPECT_NE(other.StorageRevision(), otherRevision);
    EXPECT_EQ(other.KeyCount(), 0u);
    EXPECT_EQ(taken.KeyCount(), 2u);
    EXPECT_EQ(taken.ValueAt(1), 6.0f);
}

TEST(CFuncKeys, OnlyTheBoundsComputedRaiseInexact)
{
    // Bounds of 0 are exact; those of 1 are not. The lookup computes bounds
    // at run time, so the flag it leaves tells which ones it computed.
    const CFuncKeysReal exact = MakeCurve({{0.0f, 0.0f}, {0.0f, 1.0f}});
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(Bits(exact.GetValue(0.0f)), Bits(0.0f));
    EXPECT_FALSE(std::fetestexcept(FE_INEXACT));

    // The bounds of 1 would raise inexact, so a clear flag shows that a single key is answered
    // without them.
    const CFuncKeysReal single = MakeCurve({{1.0f, 4.0f}});
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(Bits(single.GetValue(1.0f)), Bits(4.0f));
    EXPECT_FALSE(std::fetestexcept(FE_INEXACT));  // one key: no bound computed

    const CFuncKeysReal inexact = MakeCurve({{0.0f, 0.0f}, {1.0f, 2.0f}});
    std::feclearexcept(FE_ALL_EXCEPT);
    // The blend of 0.5 and the result of 1 are exact, so the flag tested next can only come from
    // the bounds of key 1.
    EXPECT_EQ(Bits(inexact.GetValue(0.5f)), Bits(1.0f));
    EXPECT_TRUE(std::fetestexcept(FE_INEXACT));
    std::feclearexcept(FE_ALL_EXCEPT);
}

#if defined(__SSE2__)
// Every status bit, the denormal-operand flag included.
template <typename Fn>
u32 StatusBitsRaisedBy(Fn&& fn)
{
    // The flags are sticky, so old ones must go first or they would count as raised by fn. The low
    // six bits hold them, among them the denormal one, which standard cfenv does not name.
    _mm_setcsr(_mm_getcsr() & ~0x3Fu);
    fn();
    const u32 status = _mm_getcsr() & 0x3Fu;
    // Leaves the flags clear, so whatever the caller had raised before is lost.
    _mm_setcsr(_mm_getcsr() & ~0x3Fu);
    return status;
}

TEST(CFuncKeys, StoredBoundsGiveTheComputedBitsAndStatus)
{
    // At 1e10 floats are 1024 apart, so both bounds round back to the key, yet computing them
    // still raises inexact. The signalling NaN and the subnormals are here for the other flags
    // they raise.
    const float keys[] = {0.0f,
                          1.0f,
                          -3.5f,
                          1.0e-5f,
                          -1.0e-5f,
                          1.0e10f,
                          std::numeric_limits<float>::max(),
                          -std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN(),
                          std::bit_cast<float>(0x7FA00000u),  // signalling NaN
                          std::numeric_limits<float>::denorm_min(),
                          -std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::min()};
    std::vector<CFuncKeysReal::Key> curveKeys;
    for (const float key : keys) {
        curveKeys.push_back({key, 0.0f});
    }
    const CFuncKeysReal curve = MakeCurve(curveKeys);
    for (u32 i = 0; i < curve.KeyCount(); ++i) {
        const float key = keys[i];
        float stored = 0.0f;
        float computed = 0.0f;
        // Reading a stored bound must leave the same flags as computing it, so that storing bounds
        // does not change what a later flag test sees.
        const u32 storedStatus = StatusBitsRaisedBy([&] { stored = curve.LowerBoundAt(i); });
        const u32 computedStatus = StatusBitsRaisedBy([&] { computed = CFuncKeys::LowerKeyBound(key); });
        EXPECT_EQ(Bits(stored), Bits(computed)) << "lower " << i;
        EXPECT_EQ(storedStatus, computedStatus) << "lower " << i;
        const u32 storedUpperStatus = StatusBitsRaisedBy([&] { stored = curve.UpperBoundAt(i); });
        const u32 computedUpperStatus = StatusBitsRaisedBy([&] { computed = CFuncKeys::UpperKeyBound(key); });
        EXPECT_EQ(Bits(stored), Bits(computed)) << "upper " << i;
        EXPECT_EQ(storedUpperStatus, computedUpperStatus) << "upper " << i;
    }
}

// What a curve's stored bounds give, key by key: the bits and the status of
// both bounds.
struct BoundReadings {
    // Two entries for each key, the lower bound at 2 * i and the upper at 2 * i + 1. Kept as
    // integers, so NaN bounds compare equal.
    std::vector<u32> bits;
    std::vector<u32> status;

    friend bool operator==(const BoundReadings&, const BoundReadings&) = default;
};

// Clears the SSE status flags on the way, so a caller that wants them must read them first.
BoundReadings ReadBounds(const CFuncKeysReal& curve)
{
    BoundReadings readings;
    for (u32 i = 0; i < curve.KeyCount(); ++i) {
        float bound = 0.0f;
        readings.status.push_back(StatusBitsRaisedBy([&] { bound = curve.LowerBoundAt(i); }));
        readings.bits.push_back(Bits(bound));
        readings.status.push_back(StatusBitsRaisedBy([&] { bound = curve.UpperBoundAt(i); }));
        readings.bits.push_back(Bits(bound));
    }
    return readings;
}

// A thread keeps the bounds it probed for a key; a curve built from known
// keys must read exactly as one whose keys were probed afresh, and must leave
// the caller's flags as they were.
TEST(CFuncKeys, KeysAThreadHasSeenGiveTheBoundsOfAFreshProbe)
{
    const std::vector<CFuncKeysReal::Key> keys = {{0.0f, 0.0f},
                                                  {1.0f, 1.0f},
                                                  {-3.5f, 2.0f},
                                                  {1.0e10f, 3.0f},
                                                  {std::numeric_limits<float>::max(), 4.0f},
                                                  {std::numeric_limits<float>::infinity(), 5.0f},
                                                  {std::numeric_limits<float>::quiet_NaN(), 6.0f},
                                                  {std::bit_cast<float>(0x7FA00000u), 7.0f},
                                                  {std::numeric_limits<float>::denorm_min(), 8.0f},
                                                  {std::numeric_limits<float>::min(), 9.0f}};
    BoundReadings fresh;
    BoundReadings known;
    int flagsAfterKnown = 0;
    // A thread of its own, so that the first build probes every key.
    std::thread([&] {
        fresh = ReadBounds(MakeCurve(keys));
        // Leaves exactly one known flag raised, so a build that adds a flag or drops this one is
        // caught.
        std::feclearexcept(FE_ALL_EXCEPT);
        std::feraiseexcept(FE_DIVBYZERO);
        const CFuncKeysReal again = MakeCurve(keys);
        // Has to come before ReadBounds, which clears the flags.
        flagsAfterKnown = std::fetestexcept(FE_ALL_EXCEPT);
        known = ReadBounds(again);
    }).join();
    EXPECT_EQ(fresh.bits, known.bits);
    EXPECT_EQ(fresh.status, known.status);
    EXPECT_EQ(flagsAfterKnown, FE_DIVBYZERO);
    for (u32 i = 0; i < keys.size(); ++i) {
        // Agreement between the two builds is not enough, since both could be wrong, so the first
        // is also held against the computed bounds.
        EXPECT_EQ(fresh.bits[2 * i], Bits(CFuncKeys::LowerKeyBound(keys[i].x))) << i;
        EXPECT_EQ(fresh.bits[2 * i + 1], Bits(CFuncKeys::UpperKeyBound(keys[i].x))) << i;
    }
}
#endif

TEST(CFuncKeys, StoringBoundsLeavesTheCallersFlagsAndRounding)
{
    // Built before the rounding mode changes, as the reference for the bounds stored under upward
    // rounding.
    const CFuncKeysReal nearest = MakeCurve({{1.0f, 0.0f}, {2.5f, 1.0f}});
    const int savedRounding = std::fegetround();
    std::fesetround(FE_UPWARD);
    std::feclearexcept(FE_ALL_EXCEPT);
    std::feraiseexcept(FE_DIVBYZERO);
    const CFuncKeysReal upward = MakeCurve({{1.0f, 0.0f}, {2.5f, 1.0f}});
    // Flags and mode are copied to locals and the environment is put back before any check runs
    // under upward rounding.
    const int flags = std::fetestexcept(FE_ALL_EXCEPT);
    const int rounding = std::fegetround();
    std::fesetround(savedRounding);
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(flags, FE_DIVBYZERO);
    EXPECT_EQ(rounding, FE_UPWARD);
    for (u32 i = 0; i < 2; ++i) {
        // The bounds of 1 and 2.5 are inexact, so a build that followed the caller's upward mode
        // could store other bits.
        EXPECT_EQ(Bits(upward.LowerBoundAt(i)), Bits(nearest.LowerBoundAt(i))) << i;
        EXPECT_EQ(Bits(upward.UpperBoundAt(i)), Bits(nearest.UpperBoundAt(i))) << i;
    }
}

TEST(CFuncKeys, BoundsFollowTheKeysThroughChangesAndCopies)
{
    CFuncKeysReal curve = MakeCurve({{1.0f, 0.0f}, {2.0f, 1.0f}});
    // Replaces two keys by three others, so bounds kept from the old keys would be wrong or too
    // few.
    curve.SetKeys(std::vector<CFuncKeysReal::Key>{{5.0f, 0.0f}, {7.0f, 1.0f}, {9.0f, 2.0f}}, CFuncKeysReal::Linear);
    // Copied after the change; the loop checks lower bounds on the original and upper bounds on
    // the copy.
    const CFuncKeysReal copy = curve;
    for (u32 i = 0; i < 3; ++i) {
        EXPECT_EQ(Bits(curve.LowerBoundAt(i)), Bits(LowerOf(curve.XAt(i)))) << i;
        EXPECT_EQ(Bits(copy.UpperBoundAt(i)), Bits(UpperOf(copy.XAt(i)))) << i;
    }
    u32 key = 0;
    u32 next = 0;
    curve.GetBoundingIndices(Above(UpperOf(9.0f)), key, next);
    EXPECT_EQ(key, 2u);  // past the new last key's upper bound: clamped
    EXPECT_EQ(next, 2u);
    key = 0;
    // Just past the tolerant end of 7, so span 0-1 no longer holds the position and 1-2 does.
    curve.GetBoundingIndices(Above(UpperOf(7.0f)), key, next);
    EXPECT_EQ(key, 1u);
    EXPECT_EQ(next, 2u);
    curve.Reset();
    curve.GetBoundingIndices(1.0f, key, next);
    EXPECT_EQ(key, InvalidEngineIndex);
}

// The tolerant scan written out on bounds computed at each use, as the
// stored bounds must reproduce it: indices and the inexact flag.
void ScanOnComputedBounds(const std::vector<float>& keys, float x, u32& key, u32& next, bool forward)
{
    // The list must not be empty, since front and back are read below.
    const u32 count = static_cast<u32>(keys.size());
    // The count is tested first, so a single key returns before any bound is computed and no flag
    // is raised.
    if (count == 1 || x < CFuncKeys::LowerKeyBound(keys.front())) {
        key = next = 0;
        return;
    }
    if (x > CFuncKeys::UpperKeyBound(keys.back())) {
        key = next = count - 1;
        return;
    }
    // A start index past the keys falls back to key 0.
    u32 current = key < count ? key : 0;
    // Makes count + 1 tests, so the starting span is tried twice. When nothing matches, the scan
    // ends one step beyond its start in the direction of travel.
    for (u32 tested = 0; tested <= count; ++tested) {
        const u32 following = current + 1 < count ? current + 1 : 0;
        if (CFuncKeys::IsWithinKeyBounds(x, keys[current], keys[following])) {
            key = current;
            next = following;
            return;
        }
        // Both directions wrap: forward from the last key to 0, backward from 0 to the last key.
        current = forward ? following : (current == 0 ? count - 1 : current - 1);
    }
    key = current;
    next = current + 1 < count ? current + 1 : 0;
}

TEST(CFuncKeys, LookupOnStoredBoundsMatchesTheScanOnComputedOnes)
{
    // Clamping goes by the first and last key as listed, not by the smallest and largest. In the
    // out-of-order row 1.0 gives index 0, because it lies below the lower end of the first key, 2.
    const std::vector<std::vector<float>> curves = {
        {0.0f, 0.0f},              // every bound exact
        {1.0f, 2.0f, 3.0f},        // every bound inexact
        {0.0f, 1.0f, 2.0f},        // mixed
        {2.0f, 1.0f, 3.0f, 0.0f},  // out of order
    };
    for (const std::vector<float>& keys : curves) {
        std::vector<CFuncKeysReal::Key> curveKeys;
        for (const float k : keys) {
            // The values do not matter here, since only indices and flags are compared.
            curveKeys.push_back({k, 0.0f});
        }
        const CFuncKeysReal curve = MakeCurve(curveKeys);
        std::vector<float> inputs = {-1.0f, 4.0f, std::numeric_limits<float>::quiet_NaN()};
        for (const float k : keys) {
            // Takes each key, both tolerant ends, the floats just outside them and a point half a
            // unit further on.
            for (const float x : {k, LowerOf(k), UpperOf(k), Below(LowerOf(k)), Above(UpperOf(k)), k + 0.5f}) {
                inputs.push_back(x);
            }
        }
        for (const float x : inputs) {
            // Includes one index past the last key, to cover the fallback to key 0.
            for (u32 start = 0; start <= keys.size(); ++start) {
                for (const bool forward : {true, false}) {
                    u32 expectedKey = start;
                    u32 expectedNext = 0;
                    // The flags are cleared before each of the two lookups, so neither sees what
                    // the other raised.
                    std::feclearexcept(FE_ALL_EXCEPT);
                    ScanOnComputedBounds(keys, x, expectedKey, expectedNext, forward);
                    const int expectedFlags = std::fetestexcept(FE_ALL_EXCEPT);
                    u32 key = start;
                    u32 next = 0;
                    std::feclearexcept(FE_ALL_EXCEPT);
                    curve.GetBoundingIndices(x, key, next, forward);
                    const int flags = std::fetestexcept(FE_ALL_EXCEPT);
                    EXPECT_EQ(key, expectedKey) << keys.size() << " " << x << " " << start << forward;
                    EXPECT_EQ(next, expectedNext) << keys.size() << " " << x << " " << start << forward;
                    // The flags must match exactly: a lookup that touched the bounds of more or
                    // fewer keys than the scan could differ in inexact, above all on the mixed
                    // row.
                    EXPECT_EQ(flags, expectedFlags) << keys.size() << " " << x << " " << start << forward;
                }
            }
        }
    }
    // Leaves no flags behind for the tests that follow.
    std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace c_func_keys_real_test
