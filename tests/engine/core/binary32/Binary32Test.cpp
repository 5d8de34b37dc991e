/*
 * Checks the Binary32 conversions by comparing encodings and floating-point status flags, since
 * ordinary float comparison can't tell 0 from -0 or match a NaN with itself. One table of
 * hand-worked cases is run through FromDouble in the normal state, under other rounding modes and
 * inside a NativeNarrowingScope, so all of these must give the same results. On SSE2 builds,
 * random inputs are also compared with the processor's own conversion and its status register. The
 * integer conversions and the encoding helpers have smaller tables of their own.
 */
#include "engine/core/binary32/Binary32.h"

#include "support/binary32/FloatEnvironment.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace binary32_test {

using binary32_test::FlagsRaisedBy;
using binary32_test::RoundingModeGuard;

// Inputs and results are stored as bit patterns so that signs, subnormals and signaling NaNs reach
// the test exactly. The name is printed when a case fails.
struct NarrowCase {
    const char* name;
    std::uint64_t input;  // binary64 encoding
    std::uint32_t expected;
    int flags;
};

// Underflow and overflow are paired with inexact, because in these cases the result also differs
// from the input. Exact subnormals therefore expect no flags at all.
constexpr int kX = FE_INEXACT;
constexpr int kU = FE_UNDERFLOW | FE_INEXACT;
constexpr int kO = FE_OVERFLOW | FE_INEXACT;

// Expected encodings worked out by hand from the binary expansions.
const std::vector<NarrowCase>& NarrowCases()
{
    // Some rows fix less obvious rules. Whether a result is tiny is decided after rounding: (1 -
    // 2^-25) * 2^-126 rounds to the smallest normal and raises inexact without underflow. The
    // overflow tie is 2^128 - 2^103, halfway between the largest finite value and 2^128, and one
    // bit less stays finite. NaNs lose their payload but keep their sign, and a signaling one also
    // raises FE_INVALID.
    static const std::vector<NarrowCase> cases = {
        {"one", 0x3FF0000000000000, 0x3F800000, 0},
        {"tie to even stays down", 0x3FF0000010000000, 0x3F800000, kX},      // 1 + 2^-24
        {"tie to even goes up", 0x3FF0000030000000, 0x3F800002, kX},         // 1 + 3*2^-24
        {"just above tie", 0x3FF0000010000001, 0x3F800001, kX},
        {"just below tie", 0x3FF000000FFFFFFF, 0x3F800000, kX},
        {"negative tie", 0xBFF0000030000000, 0xBF800002, kX},
        {"carry into exponent", 0x3FFFFFFFF0000000, 0x40000000, kX},         // 2 - 2^-24
        {"positive zero", 0x0000000000000000, 0x00000000, 0},
        {"negative zero", 0x8000000000000000, 0x80000000, 0},
        {"largest finite", 0x47EFFFFFE0000000, 0x7F7FFFFF, 0},
        {"below overflow tie", 0x47EFFFFFEFFFFFFF, 0x7F7FFFFF, kX},
        {"overflow tie rounds to infinity", 0x47EFFFFFF0000000, 0x7F800000, kO},
        {"overflow", 0x7E37E43C8800759C, 0x7F800000, kO},                    // 1e300
        {"negative overflow", 0xFE37E43C8800759C, 0xFF800000, kO},
        {"largest double", 0x7FEFFFFFFFFFFFFF, 0x7F800000, kO},
        {"positive infinity", 0x7FF0000000000000, 0x7F800000, 0},
        {"negative infinity", 0xFFF0000000000000, 0xFF800000, 0},
        {"smallest normal", 0x3810000000000000, 0x00800000, 0},
        {"tiny rounds up to smallest normal", 0x380FFFFFF0000000, 0x00800000, kX},  // (1-2^-25)*2^-126
        {"largest subnormal", 0x380FFFFFC0000000, 0x007FFFFF, 0},
        {"exact subnormal", 0x36A0000000000000, 0x00000001, 0},              // 2^-149
        {"half of smallest subnormal rounds to zero", 0x3690000000000000, 0x00000000, kU},
        {"above half rounds up", 0x3690000000000001, 0x00000001, kU},
        {"subnormal tie goes to even", 0x36A8000000000000, 0x00000002, kU}, // 3*2^-150
        {"negative tiny keeps sign", 0xB690000000000000, 0x80000000, kU},
        {"double subnormal", 0x0000000000000001, 0x00000000, kU},
        {"negative double subnormal", 0x8000000000000001, 0x80000000, kU},
        {"quiet NaN", 0x7FF8000000000000, 0x7FC00000, 0},
        {"negative quiet NaN", 0xFFF8000000000000, 0xFFC00000, 0},
        {"quiet NaN with payload", 0x7FFFFFFFFFFFFFFF, 0x7FC00000, 0},
        {"signaling NaN", 0x7FF0000000000001, 0x7FC00000, FE_INVALID},
        {"negative signaling NaN", 0xFFF4000000000000, 0xFFC00000, FE_INVALID},
    };
    return cases;
}

// Uses whatever mode the caller has set up, which is how the same table also serves the
// NativeNarrowingScope test.
void ExpectNarrowCases()
{
    for (const NarrowCase& c : NarrowCases()) {
        float result = 0.0f;
        const int flags =
            FlagsRaisedBy([&] { result = Binary32::FromDouble(std::bit_cast<double>(c.input)); });
        EXPECT_EQ(std::bit_cast<std::uint32_t>(result), c.expected) << c.name;
        EXPECT_EQ(flags, c.flags) << c.name;
    }
}

TEST(Binary32FromDouble, GivesTheNearestEncodingAndItsFlags)
{
    ExpectNarrowCases();
}

TEST(Binary32FromDouble, IgnoresTheRoundingMode)
{
    for (const int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        // Under FE_UPWARD a conversion that followed the mode would turn 1 + 2^-24 into
        // 0x3F800001. The table still demands 0x3F800000, the tie to even.
        RoundingModeGuard guard(mode);
        for (const NarrowCase& c : NarrowCases()) {
            float result = 0.0f;
            const int flags = FlagsRaisedBy(
                [&] { result = Binary32::FromDouble(std::bit_cast<double>(c.input)); });
            EXPECT_EQ(std::bit_cast<std::uint32_t>(result), c.expected) << c.name << " mode " << mode;
            EXPECT_EQ(flags, c.flags) << c.name << " mode " << mode;
        }
    }
}

#if defined(__SSE2__)
// The processor's conversion under round-to-nearest is the reference
// behaviour for every non-NaN input: compare result bits and flags.
TEST(Binary32FromDouble, AgreesWithTheProcessorConversion)
{
    // The fixed seed gives the same inputs on each run, so a reported bit pattern can be
    // reproduced.
    std::mt19937_64 random(20240611u);
    // Biased exponents for 2^-160 to 2^130, which reach past both ends of binary32: below its
    // smallest subnormal, 2^-149, and above the overflow limit near 2^128.
    std::uniform_int_distribution<int> exponent(1023 - 160, 1023 + 130);
    std::vector<std::uint64_t> inputs;
    for (int i = 0; i < 200000; ++i) {
        std::uint64_t bits = random();
        if (i % 4 != 0) {
            // Mostly the exponents where binary32 rounding is interesting.
            bits = (bits & 0x800FFFFFFFFFFFFFull) |
                   (static_cast<std::uint64_t>(exponent(random)) << 52);
        }
        // Narrowing to a normal binary32 drops the low 29 bits. Clearing 28 of them leaves just
        // the top one, so such an input is either exact or a tie.
        if (i % 3 == 0) {
            // Land near ties: clear low bits below the binary32 rounding point.
            bits &= ~((std::uint64_t{1} << 28) - 1);
        }
        inputs.push_back(bits);
    }
    for (const std::uint64_t bits : inputs) {
        const double value = std::bit_cast<double>(bits);
        // True for NaN alone. The processor carries part of the payload over while FromDouble is
        // expected to drop it, so the two needn't match there.
        if (value != value) {
            continue;
        }
        float expected = 0.0f;
        float actual = 0.0f;
        const int hardwareFlags = FlagsRaisedBy([&] { expected = binary32_test::HardwareNarrow(value); });
        const int softwareFlags = FlagsRaisedBy([&] { actual = Binary32::FromDouble(value); });
        ASSERT_EQ(std::bit_cast<std::uint32_t>(actual), std::bit_cast<std::uint32_t>(expected))
            << std::hex << bits;
        ASSERT_EQ(softwareFlags, hardwareFlags) << std::hex << bits;
    }
}
#endif

TEST(Binary32FromDouble, NativeNarrowingScopeKeepsBitsAndFlags)
{
    EXPECT_FALSE(Binary32::NativeNarrowingScope::IsActive());
    {
        const Binary32::NativeNarrowingScope native;
        EXPECT_TRUE(Binary32::NativeNarrowingScope::IsActive());
        {
            // Ending an inner scope must not switch native narrowing off while the outer one is
            // still alive, which the next check confirms.
            const Binary32::NativeNarrowingScope nested;
        }
        EXPECT_TRUE(Binary32::NativeNarrowingScope::IsActive());
        ExpectNarrowCases();
    }
    EXPECT_FALSE(Binary32::NativeNarrowingScope::IsActive());
}

#if defined(__SSE2__)
// Every status bit of the register, the denormal-operand flag included.
template <typename Fn>
std::uint32_t StatusBitsRaisedBy(Fn&& fn)
{
    // The low six bits of the register are sticky exception flags: once set, they stay until
    // cleared. They are cleared before the call so that old flags aren't counted, and again
    // afterwards so that none leak into later code. The rounding mode and exception masks are left
    // alone.
    _mm_setcsr(_mm_getcsr() & ~0x3Fu);
    fn();
    const std::uint32_t status = _mm_getcsr() & 0x3Fu;
    _mm_setcsr(_mm_getcsr() & ~0x3Fu);
    return status;
}

TEST(Binary32FromDouble, NativeNarrowingScopeLeavesTheSameStatusRegister)
{
    std::vector<std::uint64_t> inputs;
    for (const NarrowCase& c : NarrowCases()) {
        inputs.push_back(c.input);
    }
    std::mt19937_64 random(20261217u);
    for (int i = 0; i < 20000; ++i) {
        // Half the inputs are arbitrary bits, NaNs included. The mask for the others clears the
        // sign and leaves three exponent bits, so the values lie below 2^-126, and about one in
        // eight is a subnormal double, which exercises the denormal-operand flag.
        inputs.push_back(random() & (i % 2 == 0 ? ~0ull : 0x380FFFFFFFFFFFFFull));
    }
    for (const std::uint64_t bits : inputs) {
        const double value = std::bit_cast<double>(bits);
        float software = 0.0f;
        float native = 0.0f;
        const std::uint32_t softwareStatus = StatusBitsRaisedBy([&] { software = Binary32::FromDouble(value); });
        // Has to come after the software conversion: the scope lasts to the end of the loop body,
        // so a conversion placed below it would run natively and be compared with itself.
        const Binary32::NativeNarrowingScope scope;
        const std::uint32_t nativeStatus = StatusBitsRaisedBy([&] { native = Binary32::FromDouble(value); });
        ASSERT_EQ(std::bit_cast<std::uint32_t>(native), std::bit_cast<std::uint32_t>(software)) << std::hex << bits;
        ASSERT_EQ(nativeStatus, softwareStatus) << std::hex << bits;
    }
}
#endif

TEST(Binary32FromUnsignedInteger, RoundsToNearestEvenAboveTwoTo24)
{
    // A float holds 24 significant bits, so odd integers just above 2^24 = 16777216 lie halfway
    // between two floats. The last row checks that the top bit counts as value and not as a sign:
    // 2^31 must come out positive.
    const struct {
        std::uint32_t input;
        std::uint32_t expected;
    } cases[] = {
        {0u, 0x00000000},
        {1u, 0x3F800000},
        {16777216u, 0x4B800000},
        {16777217u, 0x4B800000},   // tie, even below
        {16777219u, 0x4B800002},   // tie, even above
        {16777218u, 0x4B800001},
        {0xFFFFFFFFu, 0x4F800000}, // rounds up to 2^32
        {0x80000000u, 0x4F000000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Binary32::Encoding(Binary32::FromUnsignedInteger(c.input)), c.expected) << c.input;
    }
}

TEST(Binary32Encoding, RoundTripsAndComparesBits)
{
    for (const std::uint32_t bits : {0x00000000u, 0x80000000u, 0x7FC00001u, 0xFF800000u, 0x00000001u}) {
        EXPECT_EQ(Binary32::Encoding(Binary32::FromEncoding(bits)), bits);
    }
    // These cases show where comparing encodings differs from ==, which calls the two zeros equal
    // and a NaN unequal to itself. NaNs match here just when sign and payload agree too.
    EXPECT_FALSE(Binary32::HaveSameEncoding(0.0f, -0.0f));
    const float nan = Binary32::FromEncoding(0x7FC00000u);
    EXPECT_TRUE(Binary32::HaveSameEncoding(nan, nan));
    EXPECT_FALSE(Binary32::HaveSameEncoding(nan, Binary32::FromEncoding(0x7FC00001u)));
    EXPECT_FALSE(Binary32::HaveSameEncoding(nan, Binary32::FromEncoding(0xFFC00000u)));
    EXPECT_TRUE(Binary32::HaveSameEncoding(1.5f, 1.5f));
}

TEST(Binary32TruncateToUint32Modulo, TruncatesWrapsAndRejectsNonFinite)
{
    // The fraction is cut off first and the whole number then wraps modulo 2^32, so -1.5 becomes
    // -1 and then 0xFFFFFFFF. A plain cast can't replace this, as C++ leaves it undefined for
    // values out of range. From 2^55 upwards floats are multiples of 2^32, so the zeros for huge
    // finite inputs are the true remainders; for infinities and NaNs zero is simply the chosen
    // result.
    const struct {
        std::uint32_t input;  // binary32 encoding
        std::uint32_t expected;
    } cases[] = {
        {0x00000000u, 0u},
        {0x80000000u, 0u},           // -0
        {0x00000001u, 0u},           // subnormal
        {0x3F7FBE77u, 0u},           // 0.999
        {0xBF7FBE77u, 0u},           // -0.999
        {0x4039999Au, 2u},           // 2.9
        {0xBF800000u, 0xFFFFFFFFu},  // -1
        {0xBFC00000u, 0xFFFFFFFFu},  // -1.5 truncates to -1
        {0x47F12000u, 123456u},      // 123456.0
        {0x4F7FFFFFu, 0xFFFFFF00u},  // 2^32 - 256
        {0x4F800000u, 0u},           // 2^32
        {0x4F800001u, 512u},         // 2^32 + 512
        {0xCF800001u, 0xFFFFFE00u},  // -(2^32 + 512)
        {0x4FC00000u, 0x80000000u},  // 3 * 2^31
        {0x5F7FFFFFu, 0u},           // largest value below 2^64: multiple of 2^40
        {0x5F800000u, 0u},           // 2^64
        {0xDF800000u, 0u},           // -2^64
        {0x7F7FFFFFu, 0u},
        {0x7F800000u, 0u},
        {0xFF800000u, 0u},
        {0x7FC00000u, 0u},
        {0xFFC00000u, 0u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Binary32::TruncateToUint32Modulo(Binary32::FromEncoding(c.input)), c.expected)
            << std::hex << c.input;
    }
}

}  // namespace binary32_test
