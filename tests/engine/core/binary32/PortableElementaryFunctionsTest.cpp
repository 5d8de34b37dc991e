/*
 * Checks that the portable elementary functions return the same bits as the engine's CI routines.
 * Evaluate feeds one fixed pseudo-random input stream to either set through a small adapter and
 * folds each function's outputs into its own hash. The portable hashes are compared with stored
 * constants, and both sets are compared with each other while a NativeSqrtScope is alive. A hash
 * only shows that some bit changed, so a short table and a few single inputs check special
 * encodings one by one.
 */
#include "engine/core/binary32/Binary32.h"
#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/core/binary32/PortableElementaryFunctions.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>

namespace portable_elementary_functions_test {

// FNV-1a over the output encodings.
struct Fingerprint {
    // The standard 64-bit FNV starting value. The stored hashes below depend on it.
    std::uint64_t hash = 0xCBF29CE484222325ull;

    void Add(float value)
    {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
        // Bytes are taken from the lowest up by shifting, so the hash does not depend on the
        // host's byte order: 1.0f goes in as 00, 00, 80, 3F. Zero signs and NaN payloads count
        // too.
        for (int i = 0; i < 4; ++i) {
            hash ^= (bits >> (8 * i)) & 0xFFu;
            hash *= 0x100000001B3ull;
        }
    }
};

// One hash per function, so a mismatch tells which function changed.
struct Fingerprints {
    Fingerprint sin, cos, sqrt, atan2, asin, acos;
};

// Every class of encoding (NaNs, infinities, subnormals, angles beyond the
// direct reduction) and a dense band of ordinary angles.
template <typename Functions>
Fingerprints Evaluate(const Functions& f)
{
    // The stored hashes depend on the seed, the order of the draws, the iteration count and the
    // order of the Add calls. Changing any of these changes the hashes even if the functions are
    // untouched.
    std::mt19937 random(20261216u);
    std::uniform_real_distribution<float> angles(-2000.0f, 2000.0f);
    Fingerprints out;
    for (int i = 0; i < 20000; ++i) {
        // Any 32-bit pattern can occur. About one in 256 has an exponent field of 255, so some 78
        // of the 20000 are NaNs or infinities.
        const float any = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        const float other = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        const float angle = angles(random);
        // Scaled into [-1, 1], the domain of asin and acos: an angle of 500 gives 0.25.
        const float unit = angle / 2000.0f;
        out.sin.Add(f.Sin(any));
        out.sin.Add(f.Sin(angle));
        out.cos.Add(f.Cos(any));
        out.cos.Add(f.Cos(angle));
        out.sqrt.Add(f.Sqrt(any));
        out.sqrt.Add(f.Sqrt(angle));
        out.atan2.Add(f.Atan2(any, other));
        out.atan2.Add(f.Atan2(angle, unit));
        out.asin.Add(f.Asin(unit));
        out.acos.Add(f.Acos(unit));
    }
    return out;
}

// Gives the portable functions the member names Evaluate calls; Engine does the same for the CI
// routines, so both see identical inputs.
struct Portable {
    float Sin(float v) const { return binary32_portable::Sin(v); }
    float Cos(float v) const { return binary32_portable::Cos(v); }
    float Sqrt(float v) const { return binary32_portable::Sqrt(v); }
    float Atan2(float y, float x) const { return binary32_portable::Atan2(y, x); }
    float Asin(float v) const { return binary32_portable::Asin(v); }
    float Acos(float v) const { return binary32_portable::Acos(v); }
};

struct Engine {
    float Sin(float v) const { return CIsin(v); }
    float Cos(float v) const { return CIcos(v); }
    float Sqrt(float v) const { return CIsqrt(v); }
    float Atan2(float y, float x) const { return CIatan2(y, x); }
    float Asin(float v) const { return CIasin(v); }
    float Acos(float v) const { return CIacos(v); }
};

// The fingerprints the engine's routines gave before they became shared with
// the GPU kernels: any change of a bit on the CPU shows here.
TEST(PortableElementaryFunctions, GiveTheBitsTheEngineRoutinesGaveBeforeTheyWereShared)
{
    const Fingerprints portable = Evaluate(Portable{});
    EXPECT_EQ(portable.sin.hash, 0x86e499dd170e7d17ull);
    EXPECT_EQ(portable.cos.hash, 0x37fd66e8a7193094ull);
    EXPECT_EQ(portable.sqrt.hash, 0xd0230d8124d14677ull);
    EXPECT_EQ(portable.atan2.hash, 0x0dbbe288d81e5c2eull);
    EXPECT_EQ(portable.asin.hash, 0xa7d869a011e21350ull);
    EXPECT_EQ(portable.acos.hash, 0x4a8d3f2163029594ull);
}

TEST(PortableElementaryFunctions, EqualTheEngineRoutinesAlsoUnderTheNativeSquareRoot)
{
    // Must run before the scope below begins, or the reference would be taken under the same
    // setting as the results it judges.
    const Fingerprints reference = Evaluate(Engine{});
    // Needs a name: a temporary would be destroyed at the end of its statement, before the two
    // evaluations.
    const Binary32::NativeSqrtScope native;
    const Fingerprints portable = Evaluate(Portable{});
    const Fingerprints engine = Evaluate(Engine{});
    for (const Fingerprints* f : {&portable, &engine}) {
        EXPECT_EQ(f->sin.hash, reference.sin.hash);
        EXPECT_EQ(f->cos.hash, reference.cos.hash);
        EXPECT_EQ(f->sqrt.hash, reference.sqrt.hash);
        EXPECT_EQ(f->atan2.hash, reference.atan2.hash);
        EXPECT_EQ(f->asin.hash, reference.asin.hash);
        EXPECT_EQ(f->acos.hash, reference.acos.hash);
    }
}

// An input and its expected results, all as encodings, so that the sign and payload of a NaN are
// compared too: the sine of -infinity is 0x7FC00000, but its root is 0xFFC00000.
struct EdgeCase {
    std::uint32_t input;
    std::uint32_t sine;
    std::uint32_t cosine;
    std::uint32_t root;
};

// Signed zeros, NaN payloads, infinities, subnormals and angles beyond the
// direct reduction.
const EdgeCase kEdgeCases[] = {
    {0x00000000u, 0x00000000u, 0x3F800000u, 0x00000000u},
    {0x80000000u, 0x80000000u, 0x3F800000u, 0x80000000u},
    {0x7F800000u, 0x7FC00000u, 0x7FC00000u, 0x7F800000u},
    {0xFF800000u, 0x7FC00000u, 0x7FC00000u, 0xFFC00000u},
    {0x7FA00001u, 0x7FC00000u, 0x7FC00000u, 0x7FC00000u},
};

TEST(PortableElementaryFunctions, KeepZerosNaNsAndInfinities)
{
    for (const EdgeCase& c : kEdgeCases) {
        const float input = std::bit_cast<float>(c.input);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(binary32_portable::Sin(input)), c.sine) << std::hex << c.input;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(binary32_portable::Cos(input)), c.cosine) << std::hex << c.input;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(binary32_portable::Sqrt(input)), c.root) << std::hex << c.input;
    }
    // Here the engine's result is the expectation: the smallest and largest subnormals, the float
    // just above 1e6, FLT_MAX and -2^23. The last makes both square roots agree on the bits of a
    // NaN.
    for (const std::uint32_t bits : {0x00000001u, 0x007FFFFFu, 0x49742401u, 0x7F7FFFFFu, 0xCB000000u}) {
        const float input = std::bit_cast<float>(bits);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(binary32_portable::Sin(input)), std::bit_cast<std::uint32_t>(CIsin(input)));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(binary32_portable::Cos(input)), std::bit_cast<std::uint32_t>(CIcos(input)));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(binary32_portable::Sqrt(input)), std::bit_cast<std::uint32_t>(CIsqrt(input)));
    }
}

}  // namespace portable_elementary_functions_test
