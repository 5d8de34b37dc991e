/*
 * Detects a change in even one result bit of the engine's vector, matrix, quaternion, transform
 * and box functions. Operations lists a name, a lambda and an expected hash; FingerprintOf runs
 * the lambda 4000 times with a fresh Inputs and Fingerprint, and the test compares the outcome.
 * Because each entry restarts the same input stream, entries can be added, removed or reordered
 * without affecting the others. Inside an entry, however, the order of draws and of Add calls is
 * part of the expected value.
 */
#include "engine/core/hash/Fnv1a64.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/GmQuat.h"
#include "engine/core/math/GmVec3.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Every operation of the engine's math hashed over a few thousand fixed
// inputs: the table pins the bits the simulation relies on, so moving the
// math between files or compilers cannot change a result unnoticed.
namespace gm_fingerprint_test {

// A fixed stream of floats: mostly ordinary magnitudes, some near-cancelling
// tiny values and a few zeros, infinities and NaNs.
class Inputs {
public:
    // Separate parts of one 64-bit draw decide the result: the top byte picks the kind, bit 40 the
    // sign and bits 8 to 31 the magnitude. Kinds 0 to 199 give values below 40 in size, 200 to 239
    // values below 2^-20, and the remaining 16 of 256 the special cases.
    float Next()
    {
        const std::uint64_t r = Step();
        const std::uint32_t kind = static_cast<std::uint32_t>(r >> 56);
        // Dropping 8 of 32 bits leaves 24, which a float holds exactly, so nothing rounds. The
        // largest result is 1 - 2^-24, just under 1.
        const float unit = static_cast<float>(static_cast<std::uint32_t>(r) >> 8) * 0x1p-24f;  // [0, 1)
        const float sign = (r >> 40) & 1u ? -1.0f : 1.0f;
        if (kind < 200) {
            return sign * unit * 40.0f;
        }
        if (kind < 240) {
            return sign * unit * 0x1p-20f;
        }
        // The kinds left are 240 to 255, so each value of the low three bits occurs twice; 5, 6
        // and 7 share the default, plus or minus one.
        switch (kind & 7u) {
        case 0: return 0.0f;
        case 1: return -0.0f;
        // An all-ones exponent with a zero fraction is infinity; the next case sets the top
        // fraction bit, making a quiet NaN.
        case 2: return sign * std::bit_cast<float>(0x7F800000u);
        case 3: return std::bit_cast<float>(0x7FC00000u);
        // Below the smallest normal float, 2^-126, so a build that flushes subnormals to zero
        // shows up in the hashes.
        case 4: return sign * 0x1p-140f;
        default: return sign * 1.0f;
        }
    }
    // Braced initialisers are evaluated left to right, which fixes the draw order here and in the
    // helpers below. Function arguments in parentheses would carry no such guarantee.
    GmVec3 Vec() { return {Next(), Next(), Next()}; }
    GmMat3 Mat() { return {Vec(), Vec(), Vec()}; }
    GmIso4 Iso() { return {Mat(), Vec()}; }
    GmQuat Quat() { return {Next(), Next(), Next(), Next()}; }
    GmBoxAligned Box() { return {Vec(), Vec()}; }

private:
    // SplitMix64: the state advances by a constant and a copy of it is scrambled. The
    // multiplications rely on unsigned wraparound, so the sequence is the same on every platform.
    std::uint64_t Step()
    {
        state_ += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A fixed starting value; changing it invalidates the whole table of expected hashes.
    std::uint64_t state_ = 0x5EEDull;
};

// FNV-1a over the results' encodings, from the usual offset basis. A NaN hashes as one value: which
// operand's payload a sum of two NaNs keeps is the compiler's choice of
// operand order, which the language leaves open and no result depends on.
class Fingerprint {
public:
    void Add(float value)
    {
        // Only NaN differs from itself. Its sign and payload are dropped here, while -0.0 and 0.0
        // keep distinct encodings.
        const std::uint32_t bits = value != value ? 0x7FC00000u : std::bit_cast<std::uint32_t>(value);
        // The bytes come out in the host's memory order, so the expected hashes belong to that
        // byte order.
        const auto bytes = std::bit_cast<std::array<u8, 4>>(bits);
        // The running hash seeds the next step, so the same results added in another order give
        // another value.
        hash_ = dodo::hash::Fnv1a64(bytes.data(), bytes.size(), hash_);
    }
    // Reuses the float path through the integer's bits. That suits 0, 1 and small enum values; -1
    // would have a NaN's encoding and be folded into the single NaN value.
    void Add(int value) { Add(std::bit_cast<float>(static_cast<std::uint32_t>(value))); }
    void Add(const GmVec3& v)
    {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
    void Add(const GmMat3& m)
    {
        Add(m.basisX);
        Add(m.basisY);
        Add(m.basisZ);
    }
    void Add(const GmIso4& t)
    {
        Add(t.rotation);
        Add(t.translation);
    }
    void Add(const GmQuat& q)
    {
        // w goes first; the order in this and the other composite overloads is baked into the
        // expected hashes.
        Add(q.w);
        Add(q.x);
        Add(q.y);
        Add(q.z);
    }
    void Add(const GmBoxAligned& b)
    {
        Add(b.center);
        Add(b.halfExtents);
    }
    std::uint64_t Value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

// run takes everything it needs from its two arguments and captures nothing, so repeating an
// operation from a fresh stream reproduces its hash.
struct Operation {
    std::string name;
    std::function<void(Inputs&, Fingerprint&)> run;
    std::uint64_t expected;
};

std::uint64_t FingerprintOf(const Operation& operation)
{
    Inputs inputs;
    Fingerprint fingerprint;
    // The stream runs on across passes, so each pass sees new values. One pass of Vec3.Dot draws 6
    // floats, giving 24000 in total.
    for (int i = 0; i < 4000; ++i) {
        operation.run(inputs, fingerprint);
    }
    return fingerprint.Value();
}

// A rotation that normalisations do not reduce to fallbacks.
GmMat3 RotationFrom(Inputs& in)
{
    // Nine independent draws hardly ever form a rotation, whereas a normalised quaternion yields
    // one for ordinary values. This consumes four draws.
    GmQuat q = in.Quat();
    q.Normalize();
    GmMat3 m;
    m.Set(q);
    return m;
}

std::vector<Operation> Operations()
{
    using I = Inputs&;
    using F = Fingerprint&;
    // In a call such as in.Vec().Dot(in.Vec()) the object is drawn before the argument, as C++17
    // guarantees. Where the language leaves the order open, the lambdas draw into named locals
    // first. Two entries with equal hashes, such as the two squared lengths, agree on this input
    // stream.
    return {
        {"Vec3.Dot", [](I in, F f) { f.Add(in.Vec().Dot(in.Vec())); }, 0xf36d5f08ac08147cull},
        {"Vec3.Cross", [](I in, F f) { f.Add(in.Vec().Cross(in.Vec())); }, 0xe620c3f7a9051e8bull},
        {"Vec3.Negated", [](I in, F f) { f.Add(in.Vec().Negated()); }, 0xf571b238d1f302b6ull},
        {"Vec3.Minus",
         [](I in, F f) {
             // b is drawn before a. Swapping these lines would feed the subtraction other operands
             // and change the hash.
             const GmVec3 b = in.Vec();
             const GmVec3 a = in.Vec();
             f.Add(a - b);
         },
         0x3eb0888ddd93cc33ull},
        {"Vec3.LengthSquaredYXZ", [](I in, F f) { f.Add(in.Vec().LengthSquaredYXZ()); }, 0x3a0da115b65ba5b5ull},
        {"Vec3.LengthSquaredForCollision", [](I in, F f) { f.Add(in.Vec().LengthSquaredForCollision()); }, 0x3a0da115b65ba5b5ull},
        {"Vec3.LinearSpeedLength", [](I in, F f) { f.Add(in.Vec().PhysicsStep2LinearSpeedLength()); }, 0xa77cc2247f368694ull},
        {"Vec3.AngularSpeedLength", [](I in, F f) { f.Add(in.Vec().PhysicsStep2AngularSpeedLength()); }, 0xa77cc2247f368694ull},
        {"Vec3.ForCollision",
         [](I in, F f) {
             const GmVec3 a = in.Vec();
             const GmVec3 b = in.Vec();
             f.Add(a.SubtractForCollision(b));
             f.Add(a.AddForCollision(b));
             f.Add(a.ScaleForCollision(b.x));
         },
         0xe46c5b15d130f0d2ull},
        {"Vec3.NormalizeForCollision", [](I in, F f) { f.Add(in.Vec().NormalizeForCollision(1.0e-10f)); }, 0xee86cb950abf5de0ull},
        {"Vec3.ComputeCorpusForces",
         [](I in, F f) {
             GmVec3 a = in.Vec();
             const float s = in.Next();
             const GmVec3 value = in.Vec();
             a.AddScaledForComputeCorpusForces(value, s);
             f.Add(a);
         },
         0xa48dca5f53850e9cull},
        {"Vec3.IsNearlyEqual",
         [](I in, F f) {
             const GmVec3 a = in.Vec();
             // An ordinary draw is below 40 in size, so the copy differs by at most about 4 parts
             // in 100000, which keeps the comparison near the point of equality instead of plainly
             // false.
             f.Add(a.IsNearlyEqual(a.ScaleForCollision(1.0f + in.Next() * 1.0e-6f)));
         },
         0x3a354e668e4c8c65ull},
        {"Vec3.MinMaxComponent",
         [](I in, F f) {
             const GmVec3 a = in.Vec();
             f.Add(a.MinComponentForGmSurf());
             f.Add(a.MaxComponentForGmSurf());
         },
         0xd4e775d1c1719ff3ull},
        {"Vec3.MultMat3",
         [](I in, F f) {
             GmVec3 a = in.Vec();
             a.Mult(in.Mat());
             f.Add(a);
         },
         0x4494be4d7700ed4dull},
        {"Vec3.MultIso4",
         [](I in, F f) {
             GmVec3 a = in.Vec();
             a.Mult(in.Iso());
             f.Add(a);
         },
         0xa6b517180cdc524cull},
        {"Vec3.MultTranspose",
         [](I in, F f) {
             GmVec3 a = in.Vec();
             a.MultTranspose(in.Mat());
             f.Add(a);
         },
         0x699a56fea672a300ull},
        {"Vec3.SetMult",
         [](I in, F f) {
             GmVec3 a;
             const GmVec3 v = in.Vec();
             a.SetMult(v, in.Mat());
             f.Add(a);
             // The same vector goes through a plain matrix and then a full transform, with both
             // results hashed.
             a.SetMult(v, in.Iso());
             f.Add(a);
         },
         0xe364663d8a3192cdull},
        {"Vec3.LocalToWorldForSolveImpulse",
         [](I in, F f) {
             const GmVec3 v = in.Vec();
             const GmMat3 m = in.Mat();
             GmVec3 a = v;
             a.LocalToWorldMat3SideAForSolveImpulse(m);
             f.Add(a);
             // Restored so that the second variant starts from the original vector and not from
             // the first one's output.
             a = v;
             a.LocalToWorldMat3ForSolveImpulse(m);
             f.Add(a);
         },
         0x9f780446783eca75ull},
        {"Vec3.GmSurfTransforms",
         [](I in, F f) {
             const GmVec3 v = in.Vec();
             const GmIso4 t = in.Iso();
             GmVec3 a = v;
             a.MultEllipsoidMeshWorldNormalForGmSurf(t.rotation);
             f.Add(a);
             // The normal, the inverse point and the direction transform each start again from v,
             // so a change in one does not feed into the next.
             a = v;
             a.MultInverseIso4LocalForGmSurf(t);
             f.Add(a);
             a = v;
             a.TransformAndNormalizeDirectionForGmSurf(t, 1.0e-10f);
             f.Add(a);
         },
         0xcb74aeb5bbcd7e52ull},
        {"Vec3.GetAngle",
         [](I in, F f) {
             const GmVec3 a = in.Vec().NormalizeForCollision(1.0e-10f);
             f.Add(GmVec3::GetAngle(a, in.Vec().NormalizeForCollision(1.0e-10f)));
         },
         0xa0495243689aab60ull},
        {"Mat3.SetQuat",
         [](I in, F f) {
             GmMat3 m;
             m.Set(in.Quat());
             f.Add(m);
         },
         0xed1de1692a5214cull},
        {"Mat3.RowsAndElements",
         [](I in, F f) {
             GmMat3 m = in.Mat();
             f.Add(m.Row(GmAxis::Y));
             f.Add(m.Element(GmAxis::Z, GmAxis::X));
             m.SetRow(GmAxis::Z, in.Vec());
             // Element returns a reference that can be written through; hashing the matrix
             // afterwards covers this write and the row set above.
             m.Element(GmAxis::X, GmAxis::Y) = in.Next();
             f.Add(m);
         },
         0x8706aebfdb8c30a1ull},
        {"Mat3.IdentityDiagonalQuarter",
         [](I in, F f) {
             GmMat3 m;
             m.SetIdentity();
             f.Add(m);
             const GmVec3 d = in.Vec();
             m.SetDiagonal(d.x, d.y, d.z);
             f.Add(m);
             // The raw bits of d.x serve as an arbitrary turn count, so values far above 3 are
             // covered: 1.0 gives 0x3F800000.
             m.SetRotateQuarterY(static_cast<u32>(std::bit_cast<std::uint32_t>(d.x)));
             f.Add(m);
         },
         0xb4f07681468a4e6eull},
        {"Mat3.TransposeAbsolute",
         [](I in, F f) {
             GmMat3 m;
             m.SetTranspose(in.Mat());
             f.Add(m);
             f.Add(m.Absolute());
         },
         0x3791d4a4a095a2d1ull},
        {"Mat3.Products",
         [](I in, F f) {
             const GmMat3 a = in.Mat();
             const GmMat3 b = in.Mat();
             GmMat3 m;
             m.SetMult(a, b);
             f.Add(m);
             // m is reset to a before each in-place product, because the call before it overwrote
             // m. The scalar product at the end is the exception and works on the LeftMult result.
             m = a;
             m.Mult(b);
             f.Add(m);
             m = a;
             m.MultTranspose(b);
             f.Add(m);
             m = a;
             m.LeftMult(b);
             f.Add(m);
             m.Mult(in.Next());
             f.Add(m);
         },
         0x36c6e86d52d62deeull},
        {"Mat3.Rotate",
         [](I in, F f) {
             GmMat3 m = in.Mat();
             m.RotateY(in.Next());
             f.Add(m);
             // Turns the matrix already rotated about Y, so a change in RotateY alters this result
             // as well.
             m.RotateZ(in.Next());
             f.Add(m);
         },
         0xd888629898899105ull},
        {"Mat3.SetUpVandDOV",
         [](I in, F f) {
             GmMat3 m;
             // Drawn before up although it is passed second; the draw order is what the hash
             // depends on.
             const GmVec3 dov = in.Vec();
             const GmVec3 up = in.Vec();
             m.SetUpVandDOV(up, dov);
             f.Add(m);
         },
         0x5b0536bf85a58290ull},
        {"Mat3.SetBlend",
         [](I in, F f) {
             GmMat3 m;
             // The blend factor is a raw draw and often lies outside 0 to 1, so extrapolation is
             // pinned too. It is drawn first, then to, then from.
             const float t = in.Next();
             const GmMat3 to = in.Mat();
             const GmMat3 from = in.Mat();
             m.SetBlend(from, to, t);
             f.Add(m);
         },
         0xe442b1e9f80179eaull},
        {"Mat3.OrthoNormalize",
         [](I in, F f) {
             // The input is an arbitrary matrix, usually far from orthonormal, and may contain
             // infinities or NaNs.
             GmMat3 m = in.Mat();
             m.OrthoNormalize();
             f.Add(m);
         },
         0xef67d971ed297068ull},
        {"Quat.SetMat3",
         [](I in, F f) {
             GmQuat q;
             q.Set(in.Mat());
             f.Add(q);
             // The first conversion gets arbitrary elements, this one a matrix built from a
             // quaternion, which is the form a rotation normally takes.
             q.Set(RotationFrom(in));
             f.Add(q);
         },
         0x7a7089d9265c3b3full},
        {"Quat.Normalize",
         [](I in, F f) {
             GmQuat q = in.Quat();
             q.Normalize();
             f.Add(q);
         },
         0xcec16dfbb6e2f19ull},
        {"Iso4.IdentityAndScale",
         [](I in, F f) {
             GmIso4 t = in.Iso();
             // t starts out full of random values, so a field that SetIdentity left unwritten
             // would show in the hash.
             t.SetIdentity();
             f.Add(t);
             const GmVec3 translation = in.Vec();
             const GmVec3 scale = in.Vec();
             t.SetNUScaleTrans(scale, translation);
             f.Add(t);
         },
         0x7911dee619c7efb0ull},
        {"Iso4.Inverse",
         [](I in, F f) {
             GmIso4 t;
             t.SetInverse(in.Iso());
             f.Add(t);
             // The braces draw the rotation's four values before the translation's three.
             t.SetInverse({RotationFrom(in), in.Vec()});
             f.Add(t);
         },
         0x8a97928646ddecefull},
        {"Iso4.Products",
         [](I in, F f) {
             const GmIso4 a = in.Iso();
             const GmIso4 b = in.Iso();
             GmIso4 t;
             t.SetMult(a, b);
             f.Add(t);
             t = a;
             t.Mult(b);
             f.Add(t);
             t = a;
             t.MultInverse(b);
             f.Add(t);
             // Destination and both operands are the same object, so the product must read its
             // inputs before overwriting them.
             t.SetMult(t, t);
             f.Add(t);
         },
         0x5f90419667ee6fddull},
        {"Iso4.SetBlend",
         [](I in, F f) {
             GmIso4 t;
             const float k = in.Next();
             const GmIso4 to = in.Iso();
             const GmIso4 from = in.Iso();
             t.SetBlend(from, to, k);
             f.Add(t);
         },
         0xd05079d90f4a1054ull},
        {"Iso4.GmSurfPoints",
         [](I in, F f) {
             const GmIso4 t = in.Iso();
             const GmVec3 p = in.Vec();
             f.Add(t.TransformPointForGmSurf(p));
             f.Add(t.SetMultPointForGmSurf(p));
             f.Add(t.InverseRotateTranslatedPointForGmSurf(p));
             // t is const and the scaling works in place, so it gets a copy.
             GmIso4 s = t;
             s.ScaleRowsForGmSurf(in.Vec());
             f.Add(s);
         },
         0x742e14c06f55edd4ull},
        {"Box.SetMinMaxAndMult",
         [](I in, F f) {
             GmBoxAligned b;
             // The two corners are unrelated draws, so max is often below min and the box gets
             // negative half extents.
             const GmVec3 max = in.Vec();
             const GmVec3 min = in.Vec();
             b.SetMinMax(min, max);
             f.Add(b);
             const GmIso4 by = in.Iso();
             const GmBoxAligned box = in.Box();
             b.SetMult(box, by);
             f.Add(b);
             // Transforms the result of SetMult again, in place and with a newly drawn transform.
             b.Mult(in.Iso());
             f.Add(b);
         },
         0x1add08d3efa0d078ull},
        {"Box.TestInter", [](I in, F f) { f.Add(in.Box().TestInter(in.Box())); }, 0x6ae6f028c547fa94ull},
        {"Box.Unions",
         [](I in, F f) {
             GmBoxAligned b = in.Box();
             const GmBoxAligned o = in.Box();
             GmBoxAligned u = b;
             u.Union(o);
             f.Add(u);
             // The three merges start from the same b and o, so their hashes reflect how the
             // functions treat one identical pair, including pairs with negative or NaN extents.
             u = b;
             u.HullWith(o);
             f.Add(u);
             u = b;
             u.AddValidPlugTreeBox(o);
             f.Add(u);
             u.SetInvalidForPlugTree();
             f.Add(u);
             // Asked of the random box b rather than of u, which was just made invalid, so both
             // answers can occur.
             f.Add(b.IsValidForPlugTreeRefresh());
         },
         0x2679ba4e11530676ull},
        {"Box.LongestAxisAndClamp",
         [](I in, F f) {
             // The cast is needed because a scoped enum does not convert to int implicitly.
             f.Add(static_cast<int>(in.Box().LongestAxis()));
             // The bounds are drawn independently, so low can exceed high and the order of the
             // clamp's two tests affects the result.
             const float high = in.Next();
             const float low = in.Next();
             const float value = in.Next();
             f.Add(GmBoxAligned::ClampScalarForGmSurf(value, low, high));
             const float second = in.Next();
             const float first = in.Next();
             f.Add(GmBoxAligned::SatAxisOverlapsForGmSurf(first, second));
         },
         0xce7fb9ffbb1990eeull},
        {"Box.OverlapsOriented",
         [](I in, F f) {
             const GmBoxAligned a = in.Box();
             const GmBoxAligned b = in.Box();
             // The absolute matrix passed below is taken from this very rotation, which keeps the
             // two arguments consistent.
             const GmIso4 t{RotationFrom(in), in.Vec()};
             f.Add(a.OverlapsOrientedRelativeTo(b, t, t.rotation.Absolute()));
         },
         0x8367103ba6a0c005ull},
        {"Math.Helpers",
         [](I in, F f) {
             const GmVec3 a = in.Vec();
             const GmVec3 b = in.Vec();
             const GmMat3 m = in.Mat();
             f.Add(GmMath::NormalizeOr(a, b, 1.0e-10f));
             f.Add(GmMath::TransformDirectionTranspose(m, a));
             f.Add(GmMath::MultiplyByTranspose(m, in.Mat()));
             f.Add(GmMath::Negate(b));
             // a.x is compared with itself changed by a relative step of at most about 0.00004 for
             // ordinary draws, close to equality.
             f.Add(GmMath::NearlyEqual(a.x, a.x * (1.0f + b.x * 1.0e-6f)) ? 1 : 0);
         },
         0x741d6c8649e8e6b7ull},
    };
}

TEST(GmFingerprint, EveryOperationKeepsItsBits)
{
    // A failed expectation does not stop the loop, so one run reports every operation whose bits
    // changed.
    for (const Operation& operation : Operations()) {
        // The message is evaluated only on failure. The second call then returns the same hash,
        // since it restarts the stream, and prints it in the literal form used by the table.
        EXPECT_EQ(FingerprintOf(operation), operation.expected)
            << operation.name << " now hashes to 0x" << std::hex << FingerprintOf(operation) << "ull";
    }
}

}  // namespace gm_fingerprint_test
