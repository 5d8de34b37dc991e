/*
 * Holds packed placement arithmetic against the engine's scalar forms: composing placements,
 * transforming boxes, framing a sphere and moving a contact to the world. A seeded source produces
 * the inputs, and both forms run on them from the same preset control word, after which results
 * and status flags are compared. Results that may hold NaN are compared float by float with some
 * tolerance for NaN, the others byte by byte. Several outputs sit in front of a guard value that
 * shows whether a store ran past the end, and some operations are repeated with the output laid
 * over an input.
 */
#include "simulation/optimized_cpu/OptimizedCpuInlinePackedIso.h"

#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "engine/physics/collision/GmCollision.h"
#include "engine/physics/collision/GmCollisionBufferSink.h"
#include "engine/physics/collision/MeshPairQueries.h"
#include "simulation/optimized_cpu/StatusFlagHarness.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace optimized_cpu_inline_packed_iso_test {

namespace packed = optimized_cpu_inline_packed_iso;
using optimized_cpu_test::FlagsLeftBy;
using optimized_cpu_test::kPresetMxcsrs;

// Stricter than SameFloats: it compares padding and NaN payloads too. It therefore suits finite
// results, or objects whose every byte was set by copying.
template <typename T>
bool SameBytes(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Float by float the same bits, or NaN in both: which of two NaNs an
// addition passes on follows the operand order the compiler picks, for the
// scalar form as much as for the packed one.
template <typename T>
bool SameFloats(const T& a, const T& b)
{
    // Works for types made up entirely of floats, since the whole object is read as a float array;
    // the assertion rejects sizes that are not a multiple of a float. Copying the bytes out avoids
    // reading the object through a pointer of another type.
    static_assert(sizeof(T) % sizeof(float) == 0);
    float x[sizeof(T) / sizeof(float)];
    float y[sizeof(T) / sizeof(float)];
    std::memcpy(x, &a, sizeof(T));
    std::memcpy(y, &b, sizeof(T));
    for (std::size_t i = 0; i < sizeof(T) / sizeof(float); ++i) {
        // A float differs from itself only when it is NaN, so the last part excuses a pair of NaNs
        // with different bits. Signed zeros are not excused: 0x00000000 and 0x80000000 compare
        // equal as floats but fail here.
        if (std::bit_cast<std::uint32_t>(x[i]) != std::bit_cast<std::uint32_t>(y[i]) && !(x[i] != x[i] && y[i] != y[i])) {
            return false;
        }
    }
    return true;
}

// Plausible placements with, in some, awkward encodings (signed zeros,
// subnormals, the range's edges, infinities, NaNs) in random places.
class FloatSource {
public:
    // The fixed seed makes a trial's inputs repeatable, so a trial number printed on failure is
    // enough to find them again.
    explicit FloatSource(std::uint32_t seed) : random_(seed), awkward_(optimized_cpu_test::AdversarialFloatEncodings())
    {
    }

    // Writes count floats in a row from values, so the caller must pass the start of a contiguous
    // run. With awkward values requested, count must be at least 1, because count - 1 is the upper
    // bound of an unsigned distribution.
    void Fill(float* values, std::size_t count, bool withAwkward)
    {
        std::uniform_real_distribution<float> plausible(-3000.0f, 3000.0f);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        for (std::size_t i = 0; i < count; ++i) {
            // Positions 3, 7 and 11 get values up to 3000 in size, the rest stay within 1. A
            // placement thus mixes magnitudes and is in general no rigid rotation, a box may have
            // a negative first half extent, and a vector of three floats gets small values only.
            values[i] = (i % 4 == 3) ? plausible(random_) : unit(random_);
        }
        if (withAwkward) {
            std::uniform_int_distribution<std::size_t> where(0, count - 1);
            std::uniform_int_distribution<std::size_t> which(0, awkward_.size() - 1);
            // The two positions are drawn independently and may coincide, so one or two floats end
            // up replaced.
            for (int k = 0; k < 2; ++k) {
                values[where(random_)] = std::bit_cast<float>(awkward_[which(random_)]);
            }
        }
    }

    // Fills rotation and translation as one run of twelve floats, which depends on the two being
    // laid out without a gap.
    GmIso4 Iso(bool withAwkward)
    {
        GmIso4 iso;
        Fill(&iso.rotation.basisX.x, 12, withAwkward);
        return iso;
    }

    GmBoxAligned Box(bool withAwkward)
    {
        GmBoxAligned box;
        Fill(&box.center.x, 6, withAwkward);
        return box;
    }

    GmVec3 Vec(bool withAwkward)
    {
        GmVec3 v;
        Fill(&v.x, 3, withAwkward);
        return v;
    }

private:
    std::mt19937 random_;
    std::vector<std::uint32_t> awkward_;
};

// A result with a guard behind it: the packed stores must stop at its end.
template <typename T>
struct Guarded {
    // The result must come first, with the guard directly behind it. For a vector of three floats,
    // a store of four lanes would spill its last lane into the guard and change it.
    T value;
    float guard = 12345.0f;
};

constexpr int TrialCount = 4000;

TEST(OptimizedCpuInlinePackedIso, ComposeGivesTheScalarBitsAndFlags)
{
    FloatSource source(3);
    for (int trial = 0; trial < TrialCount; ++trial) {
        // Odd trials carry awkward encodings and even ones do not, so half of the trials test
        // ordinary numbers alone.
        const bool awkward = trial % 2 == 1;
        const GmIso4 lhs = source.Iso(awkward);
        const GmIso4 rhs = source.Iso(awkward);
        for (const unsigned mxcsr : kPresetMxcsrs) {
            GmIso4 reference;
            Guarded<GmIso4> packedOut;
            // Each form runs in its own flag scope from the same preset, so flags raised by the
            // first cannot hide a difference in the second.
            const unsigned referenceFlags = FlagsLeftBy(mxcsr, [&] { reference.SetMult(lhs, rhs); });
            const unsigned packedFlags = FlagsLeftBy(mxcsr, [&] { packed::Compose(lhs, rhs, packedOut.value); });
            ASSERT_TRUE(SameFloats(reference, packedOut.value)) << "trial " << trial;
            ASSERT_EQ(referenceFlags, packedFlags) << "trial " << trial;
            ASSERT_EQ(packedOut.guard, 12345.0f);
        }
    }
}

// A packed form that stored one part of the result before loading all of its inputs would read
// back its own output here. Inputs are finite and small enough that no NaN arises, so the strict
// byte comparison can be used.
TEST(OptimizedCpuInlinePackedIso, ComposeMayWriteOverEitherArgument)
{
    FloatSource source(5);
    for (int trial = 0; trial < 200; ++trial) {
        const GmIso4 lhs = source.Iso(false);
        const GmIso4 rhs = source.Iso(false);
        GmIso4 expected;
        expected.SetMult(lhs, rhs);
        // Works on a copy, because lhs is needed unchanged for the second call, where the output
        // lies over the other argument.
        GmIso4 overLhs = lhs;
        packed::Compose(overLhs, rhs, overLhs);
        GmIso4 overRhs = rhs;
        packed::Compose(lhs, overRhs, overRhs);
        ASSERT_TRUE(SameBytes(expected, overLhs));
        ASSERT_TRUE(SameBytes(expected, overRhs));
    }
}

TEST(OptimizedCpuInlinePackedIso, TransformBoxGivesTheScalarBitsAndFlags)
{
    FloatSource source(7);
    for (int trial = 0; trial < TrialCount; ++trial) {
        const bool awkward = trial % 2 == 1;
        const GmBoxAligned box = source.Box(awkward);
        const GmIso4 iso = source.Iso(awkward);
        for (const unsigned mxcsr : kPresetMxcsrs) {
            GmBoxAligned reference;
            Guarded<GmBoxAligned> packedOut;
            const unsigned referenceFlags = FlagsLeftBy(mxcsr, [&] { reference.SetMult(box, iso); });
            const unsigned packedFlags = FlagsLeftBy(mxcsr, [&] { packed::TransformBox(box, iso, packedOut.value); });
            ASSERT_TRUE(SameFloats(reference, packedOut.value)) << "trial " << trial;
            ASSERT_EQ(referenceFlags, packedFlags) << "trial " << trial;
            ASSERT_EQ(packedOut.guard, 12345.0f);
        }
        // Repeats the transform with the output over the input box. It runs outside the flag
        // scopes and checks values alone; the inputs may be awkward, so NaN has to be tolerated.
        GmBoxAligned inPlace = box;
        packed::TransformBox(inPlace, iso, inPlace);
        GmBoxAligned expected;
        expected.SetMult(box, iso);
        ASSERT_TRUE(SameFloats(expected, inPlace));
    }
}

// The sphere query's centre and box, held against the composition stored
// and the box transformed from it.
TEST(OptimizedCpuInlinePackedIso, SphereFrameOfAComposedPlacementGivesTheScalarBitsAndFlags)
{
    FloatSource source(13);
    for (int trial = 0; trial < TrialCount; ++trial) {
        const bool awkward = trial % 2 == 1;
        const GmIso4 lhs = source.Iso(awkward);
        const GmIso4 rhs = source.Iso(awkward);
        // Taken from a vector of small values, so an ordinary radius lies between -1 and 1 and can
        // be negative. In odd trials the awkward value may land in y or z instead, which leaves
        // the radius ordinary.
        const float radius = source.Vec(awkward).x;
        for (const unsigned mxcsr : kPresetMxcsrs) {
            GmVec3 referenceCenter;
            GmBoxAligned referenceBox;
            const unsigned referenceFlags = FlagsLeftBy(mxcsr, [&] {
                GmIso4 placement;
                placement.SetMult(lhs, rhs);
                referenceCenter = placement.translation;
                // The sphere is a box centred on the origin with the radius as each half extent,
                // then carried through the composed placement. The centre is simply that
                // placement's translation.
                referenceBox.SetMult(GmBoxAligned::FromCenterHalfExtents({}, {radius, radius, radius}), placement);
            });
            Guarded<GmVec3> center;
            Guarded<GmBoxAligned> box;
            const unsigned packedFlags =
                FlagsLeftBy(mxcsr, [&] {
                // The composition is passed straight on without being stored as a placement, which
                // is the difference from the reference above. The flags must still agree, so the
                // shortcut may neither skip nor add an operation that raises one.
                packed::SphereFrame(packed::Composed(lhs, packed::Hold(rhs)), radius, center.value, box.value);
            });
            ASSERT_TRUE(SameFloats(referenceCenter, center.value)) << "trial " << trial;
            ASSERT_TRUE(SameFloats(referenceBox, box.value)) << "trial " << trial;
            ASSERT_EQ(referenceFlags, packedFlags) << "trial " << trial;
            ASSERT_EQ(center.guard, 12345.0f);
            ASSERT_EQ(box.guard, 12345.0f);
        }
    }
}

#if VANTOREL_INLINE_PACKED_ISO
// A vector read back from its lanes keeps every float's bits, NaN payloads
// and signed zeros included, ignores the fourth lane and raises no flag.
TEST(OptimizedCpuInlinePackedIso, StoredKeepsTheFirstThreeLanesBitForBit)
{
    const std::vector<std::uint32_t> encodings = optimized_cpu_test::AdversarialFloatEncodings();
    for (std::size_t i = 0; i < encodings.size(); ++i) {
        const std::uint32_t x = encodings[i];
        // The neighbours wrap round at the end of the list, so over the loop every encoding passes
        // through each of the three lanes.
        const std::uint32_t y = encodings[(i + 1) % encodings.size()];
        const std::uint32_t z = encodings[(i + 2) % encodings.size()];
        // The integers are reinterpreted as floats and not converted, so the patterns arrive
        // unchanged, with x in the lowest lane. The fourth lane holds a NaN pattern, which would
        // be noticed if it reached the result.
        const __m128 lanes = _mm_castsi128_ps(_mm_setr_epi32(static_cast<int>(x), static_cast<int>(y),
                                                             static_cast<int>(z), 0x7FC00001));
        for (const unsigned mxcsr : kPresetMxcsrs) {
            GmVec3 v;
            const unsigned flags = FlagsLeftBy(mxcsr, [&] { v = packed::Stored(lanes); });
            // Compared as integers, since a NaN never equals itself as a float and the two zeros
            // would pass for each other.
            ASSERT_EQ(std::bit_cast<std::uint32_t>(v.x), x) << "encoding " << i;
            ASSERT_EQ(std::bit_cast<std::uint32_t>(v.y), y) << "encoding " << i;
            ASSERT_EQ(std::bit_cast<std::uint32_t>(v.z), z) << "encoding " << i;
            // An empty action under the same preset gives the baseline, so equality means that
            // reading the vector back raised nothing new.
            ASSERT_EQ(flags, FlagsLeftBy(mxcsr, [] {})) << "encoding " << i;
        }
    }
}
#endif

// One contact through the engine's move and through the packed one: the
// moved vectors match and nothing else of the contact changes.
TEST(OptimizedCpuInlinePackedIso, MoveContactToWorldGivesTheMeshQueriesMove)
{
    // Presents one contact in the form the engine's move expects. It holds a pointer, so the
    // contact is changed in place, and At ignores its index because there is just the one.
    struct OneContactSink {
        GmCollision* contact;
        u32 Count() const { return 1; }
        GmCollision& At(u32) { return *contact; }
    };
    FloatSource source(11);
    for (int trial = 0; trial < TrialCount; ++trial) {
        const bool awkward = trial % 2 == 1;
        GmCollision contact;
        // Gives fields not set below, and any padding, a known non-zero pattern, so that a stray
        // write into them shows up in the byte comparison at the end.
        std::memset(static_cast<void*>(&contact), 0xA5, sizeof(contact));
        contact.separation = source.Vec(awkward);
        contact.impulseNormal = source.Vec(awkward);
        contact.contactPoint = source.Vec(awkward);
        contact.extraNegated = source.Vec(false);
        const GmIso4 meshToWorld = source.Iso(awkward);
        for (const unsigned mxcsr : kPresetMxcsrs) {
            // Copied with their padding, which the comparison reads too.
            GmCollision reference;
            GmCollision moved;
            // Both moves work in place, so each preset starts from new copies of the untouched
            // contact.
            std::memcpy(static_cast<void*>(&reference), &contact, sizeof(contact));
            std::memcpy(static_cast<void*>(&moved), &contact, sizeof(contact));
            const unsigned referenceFlags = FlagsLeftBy(mxcsr, [&] {
                OneContactSink sink{&reference};
                mesh_pair_queries::MoveContactsToWorld(sink, 0, meshToWorld);
            });
            const unsigned packedFlags =
                FlagsLeftBy(mxcsr, [&] { packed::MoveContactToWorld(moved, meshToWorld); });
            ASSERT_TRUE(SameFloats(reference.separation, moved.separation)) << "trial " << trial;
            ASSERT_TRUE(SameFloats(reference.impulseNormal, moved.impulseNormal)) << "trial " << trial;
            ASSERT_TRUE(SameFloats(reference.contactPoint, moved.contactPoint)) << "trial " << trial;
            // These three vectors have already been compared with NaN tolerated. Copying the
            // reference values over them removes permitted NaN differences, so the byte comparison
            // that follows judges the rest of the contact, extraNegated included.
            moved.separation = reference.separation;
            moved.impulseNormal = reference.impulseNormal;
            moved.contactPoint = reference.contactPoint;
            ASSERT_TRUE(SameBytes(reference, moved)) << "trial " << trial;
            ASSERT_EQ(referenceFlags, packedFlags) << "trial " << trial;
        }
    }
}

}  // namespace optimized_cpu_inline_packed_iso_test
