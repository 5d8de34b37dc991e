/*
 * Tests sets of load parameters and the per-thread stack of scopes that makes one set current.
 * Adding a parameter whose key is already held updates it in place, and a new key is appended.
 * Merging one set into another filters by the inclusive flags and by whether a fid's asset type
 * lies in the parameter's audience. A scope pushes a frame that replaces or extends the current
 * one and pops it on destruction, and the current set can redirect one fid to another. KeyedParam
 * gives the tests a parameter with a visible key and value.
 */
#include "engine/resources/system/CSystemFid.h"
#include "engine/resources/system/CSystemFidParameters.h"
#include "engine/resources/system/CSystemPackDesc.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace c_system_fid_parameters_test {

using SParam = CSystemFidParameters::SParam;
using SParam_Fid = CSystemFidParameters::SParam_Fid;

// A keyed integer setting; value 0 is the default.
class KeyedParam final : public SParam {
public:
    KeyedParam(int key, int value, AssetAudience audienceValue = AnyAssetAudience())
        : SParam(audienceValue, false), key_(key), value_(value) {}
    KeyedParam(const KeyedParam&) = default;

    // Builds the copy from the full KeyedParam, so key and value survive behind the base pointer.
    std::unique_ptr<SParam> Duplicate() const override { return std::make_unique<KeyedParam>(*this); }
    // A source of another class, or the object itself, leaves everything as it was. Otherwise the
    // base part is copied through SParam first, because key and value alone would lose the
    // audience and the optional flag.
    void CopyFrom(const SParam& source) override
    {
        const auto* other = dynamic_cast<const KeyedParam*>(&source);
        if (other == nullptr || other == this) {
            return;
        }
        SParam::CopyFrom(source);
        key_ = other->key_;
        value_ = other->value_;
    }
    // A candidate of another class fails the cast and counts as a different key. For a held (1,
    // 10), the candidate (1, 11) gives sameValue 0 and differentKey 0, the combination that leads
    // to an update in place.
    void Compare(const SParam& candidate, int& sameValue, int& differentKey) const override
    {
        const auto* other = dynamic_cast<const KeyedParam*>(&candidate);
        const bool sameKey = other != nullptr && other->key_ == key_;
        StoreCompareResult(sameKey && other->value_ == value_ ? 1 : 0, sameKey ? 0 : 1, sameValue, differentKey);
    }
    bool IsDefault() const override { return value_ == 0; }

    int Key() const { return key_; }
    int Value() const { return value_; }

    // Lets the tests reach StoreCompareResult, which they call through this subclass.
    static void Store(int sameValue, int differentKey, int& outSame, int& outDifferent)
    {
        StoreCompareResult(sameValue, differentKey, outSame, outDifferent);
    }

private:
    int key_;
    int value_;
};

// Casts by reference, so a parameter of another class throws std::bad_cast instead of giving null.
// Sets that mix in fid remaps must not be read through it at a remap's index.
const KeyedParam& KeyedAt(const CSystemFidParameters& set, u32 index)
{
    return dynamic_cast<const KeyedParam&>(set.At(index));
}

// Lists the values in stored order, so a comparison with the result checks order as well as
// content.
std::vector<int> Values(const CSystemFidParameters& set)
{
    std::vector<int> values;
    for (u32 index = 0; index < set.Count(); ++index) {
        values.push_back(KeyedAt(set, index).Value());
    }
    return values;
}

TEST(SParam, StoreCompareResultNormalisesBothFlags)
{
    struct Case {
        int sameValue;
        int differentKey;
        int expectedSame;
        int expectedDifferent;
    };
    // Nonzero input counts as set, so 7 becomes 1. A different key overrides an equal value: {1,
    // 1} yields same 0 and different 1.
    const Case cases[] = {
        {1, 0, 1, 0}, {7, 0, 1, 0}, {0, 0, 0, 0}, {1, 1, 0, 1}, {0, 5, 0, 1}, {-1, -1, 0, 1},
    };
    for (const Case& c : cases) {
        // No case expects 42, so an output that is not written makes the test fail.
        int same = 42;
        int different = 42;
        KeyedParam::Store(c.sameValue, c.differentKey, same, different);
        EXPECT_EQ(same, c.expectedSame) << c.sameValue << "," << c.differentKey;
        EXPECT_EQ(different, c.expectedDifferent) << c.sameValue << "," << c.differentKey;
    }
}

TEST(CSystemFidParameters, AddParamReportsAppendChangeAndNoChange)
{
    CSystemFidParameters set;
    EXPECT_EQ(set.AddParam(KeyedParam(1, 10)), 1);  // appended
    EXPECT_EQ(set.AddParam(KeyedParam(2, 20)), 1);  // appended
    EXPECT_EQ(set.AddParam(KeyedParam(1, 10)), 0);  // same value
    EXPECT_EQ(set.AddParam(KeyedParam(1, 11)), 1);  // changed in place
    ASSERT_EQ(set.Count(), 2u);
    EXPECT_EQ(KeyedAt(set, 0).Key(), 1);
    // Key 1 keeps its place at index 0 although its value changed after key 2 was appended.
    EXPECT_EQ(Values(set), (std::vector<int>{11, 20}));
}

TEST(CSystemFidParameters, AddParamStoresACopyAndTakesTheNewBaseFields)
{
    CSystemFidParameters set;
    KeyedParam original(1, 10, ShaderParameterAudience());
    set.AddParam(original);
    // The set holds a duplicate, so callers may pass temporaries, as the other tests do.
    EXPECT_NE(&set.At(0), &original);

    KeyedParam sameValueOtherAudience(1, 10, BitmapParameterAudience());
    sameValueOtherAudience.optional = true;
    // The return value speaks for the value alone. It is 0 here, yet the held parameter takes over
    // the audience and the optional flag of the new one.
    EXPECT_EQ(set.AddParam(sameValueOtherAudience), 0);
    EXPECT_EQ(set.At(0).audience, BitmapParameterAudience());
    EXPECT_TRUE(set.At(0).optional);
}

TEST(CSystemFidParameters, AtIsRangeChecked)
{
    CSystemFidParameters set;
    set.AddParam(KeyedParam(1, 1));
    EXPECT_NO_THROW(set.At(0));
    // With one parameter held, index 1 equals the count and is already out of range.
    EXPECT_THROW(set.At(1), std::out_of_range);
}

TEST(CSystemFidParameters, CopiesAreIndependentDuplicates)
{
    CSystemFidParameters source(true);
    source.AddParam(KeyedParam(1, 10));
    CSystemFidParameters target;
    // Key 9 must be gone after the assignment, which replaces the old content instead of merging
    // into it.
    target.AddParam(KeyedParam(9, 90));
    target = source;
    EXPECT_TRUE(target.IsInclusive());
    ASSERT_EQ(target.Count(), 1u);
    EXPECT_NE(&target.At(0), &source.At(0));
    // Changes the source's parameter in place from 10 to 12. A target that shared the object would
    // show 12 too.
    source.AddParam(KeyedParam(1, 12));
    EXPECT_EQ(Values(target), std::vector<int>{10});

    CSystemFidParameters none;
    // None is empty but inclusive, whereas a default-made set is not inclusive.
    none = CSystemFidParameters::None;
    EXPECT_TRUE(none.IsInclusive());
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_FALSE(CSystemFidParameters().IsInclusive());
}

// The merged set stays inclusive only if both sides were. As soon as one side is not, parameters
// that report IsDefault are left out, which here drops the value 0 and keeps the 5.
TEST(CSystemFidParameters, MergeKeepsDefaultParametersOnlyWhileInclusive)
{
    struct Case {
        bool targetInclusive;
        bool sourceInclusive;
        bool expectedInclusive;
        std::vector<int> expectedValues;
    };
    const Case cases[] = {
        {true, true, true, {0, 5}},
        {true, false, false, {5}},
        {false, true, false, {5}},
        {false, false, false, {5}},
    };
    for (const Case& c : cases) {
        CSystemFidParameters source(c.sourceInclusive);
        source.AddParam(KeyedParam(1, 0));  // default
        source.AddParam(KeyedParam(2, 5));
        CSystemFidParameters target(c.targetInclusive);
        // Returns 1 in all four cases, since key 2 is new to the empty target even where the
        // default parameter is dropped.
        EXPECT_EQ(target.MergeForFid(source, nullptr), 1);
        EXPECT_EQ(target.IsInclusive(), c.expectedInclusive);
        EXPECT_EQ(Values(target), c.expectedValues) << c.targetInclusive << c.sourceInclusive;
    }
}

TEST(CSystemFidParameters, MergeReportsNoChangeForParametersAlreadyHeld)
{
    CSystemFidParameters source(true);
    source.AddParam(KeyedParam(1, 3));
    CSystemFidParameters target(true);
    target.AddParam(KeyedParam(1, 3));
    EXPECT_EQ(target.MergeForFid(source, nullptr), 0);
    // Merging a set into itself must neither report a change nor add duplicates.
    EXPECT_EQ(target.MergeForFid(target, nullptr), 0);
    EXPECT_EQ(target.Count(), 1u);

    // Holds no parameters at all, so the reported change comes from the flag alone: the target
    // goes from inclusive to not inclusive.
    CSystemFidParameters flagOnly(false);
    EXPECT_EQ(target.MergeForFid(flagOnly, nullptr), 1);
    EXPECT_FALSE(target.IsInclusive());
}

TEST(CSystemFidParameters, MergeForFidKeepsOnlyParametersAimedAtTheFid)
{
    CSystemFidParameters source(true);
    // Keys and values are equal here, so the expected lists below name directly which parameters
    // passed the filter.
    source.AddParam(KeyedParam(1, 1, ShaderParameterAudience()));
    source.AddParam(KeyedParam(2, 2, BitmapParameterAudience()));
    source.AddParam(KeyedParam(3, 3, AnyAssetAudience()));
    source.AddParam(KeyedParam(4, 4, ShaderFlagsParameterAudience()));

    const CSystemFid sampler(EAssetType::PlugBitmapSampler);
    CSystemFidParameters forSampler(true);
    forSampler.MergeForFid(source, &sampler);
    // A bitmap sampler is in the bitmap audience, so 2 passes, and 3 passes as it is aimed at any
    // asset. The shader and shader-flags parameters stay out.
    EXPECT_EQ(Values(forSampler), (std::vector<int>{2, 3}));

    const CSystemFid gpuProgram(EAssetType::PlugFileGPUP);
    CSystemFidParameters forProgram(true);
    forProgram.MergeForFid(source, &gpuProgram);
    EXPECT_EQ(Values(forProgram), (std::vector<int>{3, 4}));

    // A fid made without an asset type matches none of the three narrower audiences, which leaves
    // just the parameter for any asset.
    const CSystemFid other;
    CSystemFidParameters forOther(true);
    forOther.MergeForFid(source, &other);
    EXPECT_EQ(Values(forOther), std::vector<int>{3});
}

TEST(AssetAudience, FactoriesCoverTheirAssetTypes)
{
    struct Case {
        EAssetType type;
        bool shader;
        bool shaderAndPass;
        bool bitmap;
        bool shaderFlags;
    };
    // The shader kinds lie in all four narrower audiences, and the GPU file kinds in the
    // shader-flags one alone. A shader pass separates the two shader audiences: it is in
    // ShaderAndPassParameterAudience but not in ShaderParameterAudience.
    const Case cases[] = {
        {EAssetType::PlugShader, true, true, true, true},
        {EAssetType::PlugShaderGeneric, true, true, true, true},
        {EAssetType::PlugShaderApply, true, true, true, true},
        {EAssetType::PlugShaderSprite, true, true, true, true},
        {EAssetType::PlugShaderPass, false, true, false, true},
        {EAssetType::PlugBitmapSampler, false, false, true, false},
        {EAssetType::PlugFileGPU, false, false, false, true},
        {EAssetType::PlugFileVHlsl, false, false, false, true},
        {EAssetType::PlugFileGPUV, false, false, false, true},
        {EAssetType::PlugFileGPUP, false, false, false, true},
        {EAssetType::Other, false, false, false, false},
    };
    for (const Case& c : cases) {
        const auto type = static_cast<int>(c.type);
        EXPECT_TRUE(AnyAssetAudience().Includes(c.type)) << type;
        EXPECT_EQ(ShaderParameterAudience().Includes(c.type), c.shader) << type;
        EXPECT_EQ(ShaderAndPassParameterAudience().Includes(c.type), c.shaderAndPass) << type;
        EXPECT_EQ(BitmapParameterAudience().Includes(c.type), c.bitmap) << type;
        EXPECT_EQ(ShaderFlagsParameterAudience().Includes(c.type), c.shaderFlags) << type;
    }
}

TEST(CSystemFidParameters, VisitDirectFidRemapsSeesOnlyRemapsInOrder)
{
    CSystemFid a;
    CSystemFid b;
    CSystemFid c;
    CSystemFidParameters set;
    set.AddParam(SParam_Fid(&a, &b, nullptr));
    // Sits between the two remaps to show that the visit skips other parameter classes and carries
    // on past them.
    set.AddParam(KeyedParam(1, 1));
    set.AddParam(SParam_Fid(&b, &c, nullptr));

    std::vector<const CSystemFid*> sources;
    set.VisitDirectFidRemaps([&](const SParam_Fid& remap) { sources.push_back(remap.SourceFid()); });
    EXPECT_EQ(sources, (std::vector<const CSystemFid*>{&a, &b}));
    // An empty visitor must be tolerated even though the set holds two remaps to report.
    EXPECT_NO_THROW(set.VisitDirectFidRemaps({}));
}

// Adds remaps that share one source fid, so they update a single entry. Replacement and pack
// description both belong to the value, and a change in either one reports 1.
TEST(SParam_Fid, KeyIsTheSourceFidAndValueTheReplacementAndPack)
{
    CSystemFid source;
    CSystemFid first;
    CSystemFid second;
    CSystemPackDesc special;
    special.SetChecksumSpecial(true);

    CSystemFidParameters set;
    EXPECT_EQ(set.AddParam(SParam_Fid(&source, &first, nullptr)), 1);
    EXPECT_EQ(set.AddParam(SParam_Fid(&source, &first, nullptr)), 0);
    // Same source and same replacement as before; the pack description alone makes this a change.
    EXPECT_EQ(set.AddParam(SParam_Fid(&source, &first, &special)), 1);
    EXPECT_EQ(set.AddParam(SParam_Fid(&source, &second, &special)), 1);
    ASSERT_EQ(set.Count(), 1u);
    const auto& remap = dynamic_cast<const SParam_Fid&>(set.At(0));
    EXPECT_EQ(remap.ReplacementFid(), &second);
    EXPECT_TRUE(remap.HasSpecialPackDesc());
    EXPECT_EQ(remap.PackDesc(), &special);
    EXPECT_FALSE(SParam_Fid(&source, &first, nullptr).HasSpecialPackDesc());
    // A remap without a replacement counts as default, the kind of parameter that a merge drops
    // once the result is not inclusive.
    EXPECT_TRUE(SParam_Fid(&source, nullptr, nullptr).IsDefault());

    // Another class is another key.
    EXPECT_EQ(set.AddParam(KeyedParam(1, 1)), 1);
    EXPECT_EQ(set.Count(), 2u);
}

TEST(CSystemPackDesc, ReferencesOnlyItsSourceFid)
{
    CSystemFid fid;
    CSystemFid other;
    CSystemPackDesc desc;
    // The description has no source fid yet, so a plain pointer comparison would match null with
    // null; the answer must still be false.
    EXPECT_FALSE(desc.ReferencesFid(nullptr));
    EXPECT_FALSE(desc.ReferencesFid(&fid));
    desc.SetSourceFid(&fid);
    EXPECT_TRUE(desc.ReferencesFid(&fid));
    EXPECT_FALSE(desc.ReferencesFid(&other));
}

TEST(CSystemFid, LoadableFidFallsBackToItself)
{
    CMwNodRef<CSystemFid> fid = MakeMwNod<CSystemFid>();
    CMwNodRef<CSystemFid> loadable = MakeMwNod<CSystemFid>();
    EXPECT_EQ(fid->ParametrizedGetLoadableFid(), fid.Get());
    fid->SetLoadableFid(loadable.Get());
    EXPECT_EQ(fid->ParametrizedGetLoadableFid(), loadable.Get());
    // One reference is the local variable, the other is held by fid. Setting the loadable fid to
    // null releases the second, and the count falls back to 1.
    EXPECT_EQ(loadable->RefCount(), 2u);
    fid->SetLoadableFid(nullptr);
    EXPECT_EQ(fid->ParametrizedGetLoadableFid(), fid.Get());
    EXPECT_EQ(loadable->RefCount(), 1u);
}

// Each test leaves the calling thread's stack as it found it.
class FidParameterScopeTest : public ::testing::Test {
protected:
    // The stack outlives a single test on the same thread, and a leftover frame would shift the
    // scope counts, so it is cleared on both sides of a test.
    void SetUp() override { CSystemFidParameters::StaticRelease(); }
    void TearDown() override { CSystemFidParameters::StaticRelease(); }
};

// Builds a set with one parameter. It is inclusive unless told otherwise, so a merging scope does
// not lose default values through this frame.
CSystemFidParameters FrameWith(int key, int value, bool inclusive = true)
{
    CSystemFidParameters frame(inclusive);
    frame.AddParam(KeyedParam(key, value));
    return frame;
}

TEST_F(FidParameterScopeTest, ScopesNestAndPop)
{
    EXPECT_EQ(CSystemFidParameters::ActiveScopeCount(), 0u);
    EXPECT_TRUE(CSystemFidParameters::GetCurrentParameters().IsEmpty());
    {
        // The second argument chooses between replacing the current parameters (false) and merging
        // the frame into them (true).
        CSystemFidParameters::Scope outer(FrameWith(1, 10), false);
        EXPECT_EQ(Values(CSystemFidParameters::GetCurrentParameters()), std::vector<int>{10});
        {
            CSystemFidParameters::Scope replacing(FrameWith(2, 20), false);
            EXPECT_EQ(CSystemFidParameters::ActiveScopeCount(), 2u);
            EXPECT_EQ(Values(CSystemFidParameters::GetCurrentParameters()), std::vector<int>{20});
        }
        {
            CSystemFidParameters::Scope merging(FrameWith(2, 20), true);
            EXPECT_EQ(Values(CSystemFidParameters::GetCurrentParameters()), (std::vector<int>{10, 20}));
            // Stacks a third frame on the merged one. Key 1 is already held, so its value becomes
            // 11 at the same position and the list reads 11, 20.
            CSystemFidParameters::Scope overriding(FrameWith(1, 11), true);
            EXPECT_EQ(Values(CSystemFidParameters::GetCurrentParameters()), (std::vector<int>{11, 20}));
        }
        // The override to 11 was made in the inner frame's own set, so popping brings the outer
        // value 10 back unchanged.
        EXPECT_EQ(Values(CSystemFidParameters::GetCurrentParameters()), std::vector<int>{10});
    }
    EXPECT_EQ(CSystemFidParameters::ActiveScopeCount(), 0u);
}

TEST_F(FidParameterScopeTest, ScopeHoldsACopyOfItsFrame)
{
    CSystemFidParameters frame = FrameWith(1, 10);
    CSystemFidParameters::Scope scope(frame, false);
    // Changes the caller's set after the push; the pushed frame must still read 10.
    frame.AddParam(KeyedParam(1, 99));
    EXPECT_EQ(Values(CSystemFidParameters::GetCurrentParameters()), std::vector<int>{10});
}

TEST_F(FidParameterScopeTest, ScopePopsWhenAnExceptionUnwinds)
{
    try {
        CSystemFidParameters::Scope outer(FrameWith(1, 10), false);
        CSystemFidParameters::Scope inner(FrameWith(2, 20), true);
        ASSERT_EQ(CSystemFidParameters::ActiveScopeCount(), 2u);
        // Unwinding destroys inner and then outer before the handler runs, so both frames must be
        // gone without any explicit pop.
        throw std::runtime_error("load failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(CSystemFidParameters::ActiveScopeCount(), 0u);
    EXPECT_TRUE(CSystemFidParameters::GetCurrentParameters().IsEmpty());
}

// Clears the stack while two scope objects are still alive. Their destructors then run against a
// stack that no longer holds their frames, and must leave alone whatever has been pushed since.
TEST_F(FidParameterScopeTest, StaticReleaseInsideAScopeLeavesLaterScopesSound)
{
    CSystemFidParameters::Scope outer(FrameWith(1, 10), false);
    {
        CSystemFidParameters::Scope inner(FrameWith(2, 20), false);
        CSystemFidParameters::StaticRelease();
        EXPECT_EQ(CSystemFidParameters::ActiveScopeCount(), 0u);
        // Pushed onto the emptied stack and destroyed before inner. It pops its own frame, taking
        // the count from 1 to 0, and inner then has nothing left to remove.
        CSystemFidParameters::Scope fresh(FrameWith(3, 30), false);
        EXPECT_EQ(CSystemFidParameters::ActiveScopeCount(), 1u);
    }
    // The inner scope must not pop frames it did not push.
    EXPECT_EQ(CSystemFidParameters::ActiveScopeCount(), 0u);
    // Pushed while outer is still alive, and destroyed before it because locals are destroyed in
    // reverse order.
    CSystemFidParameters::Scope again(FrameWith(4, 40), false);
    EXPECT_EQ(Values(CSystemFidParameters::GetCurrentParameters()), std::vector<int>{40});
}

TEST_F(FidParameterScopeTest, FramesBelongToTheirThread)
{
    CSystemFidParameters::Scope mainScope(FrameWith(1, 10), false);
    // The counts start at 99, and the flag below starts at true, so a value that the thread does
    // not write fails its check.
    u32 otherCountBefore = 99;
    u32 otherCountInside = 99;
    u32 otherCountAfter = 99;
    std::vector<int> otherValues;
    bool otherSawMainFrame = true;
    std::thread other([&] {
        otherCountBefore = CSystemFidParameters::ActiveScopeCount();
        otherSawMainFrame = !CSystemFidParameters::GetCurrentParameters().IsEmpty();
        {
            // Merges, although this thread has no frame below. The result is 20 alone; a stack
            // shared between threads would give 10 and 20.
            CSystemFidParameters::Scope scope(FrameWith(2, 20), true);
            otherCountInside = CSystemFidParameters::ActiveScopeCount();
            otherValues = Values(CSystemFidParameters::GetCurrentParameters());
        }
        otherCountAfter = CSystemFidParameters::ActiveScopeCount();
    });
    // The join must come before the checks, since it orders the thread's writes to the captured
    // locals before the reads below.
    other.join();
    EXPECT_EQ(otherCountBefore, 0u);
    EXPECT_FALSE(otherSawMainFrame);
    EXPECT_EQ(otherCountInside, 1u);
    EXPECT_EQ(otherValues, std::vector<int>{20});
    EXPECT_EQ(otherCountAfter, 0u);
    EXPECT_EQ(CSystemFidParameters::ActiveScopeCount(), 1u);
    EXPECT_EQ(Values(CSystemFidParameters::GetCurrentParameters()), std::vector<int>{10});
}

TEST_F(FidParameterScopeTest, CurrentParametersRemapDirectFids)
{
    CSystemFid original;
    CSystemFid replacement;
    CSystemFid untouched;
    // Without a scope the current set is empty, and a fid, or null, maps to itself.
    EXPECT_EQ(CSystemFidParameters::GetCurrentParameters().RemapFid(&original), &original);
    EXPECT_EQ(CSystemFidParameters::GetCurrentParameters().RemapFid(nullptr), nullptr);

    CSystemFidParameters frame(true);
    frame.AddParam(SParam_Fid(&untouched, nullptr, nullptr));  // a remap to nothing is ignored
    frame.AddParam(SParam_Fid(&original, &replacement, nullptr));
    CSystemFidParameters::Scope scope(frame, false);
    EXPECT_EQ(CSystemFidParameters::GetCurrentParameters().RemapFid(&original), &replacement);
    EXPECT_EQ(CSystemFidParameters::GetCurrentParameters().RemapFid(&untouched), &untouched);
}

TEST_F(FidParameterScopeTest, RemappedLoadFromFidLeavesNullWhenNothingLoads)
{
    CMwNodRef<CSystemFid> original = MakeMwNod<CSystemFid>();
    CMwNodRef<CSystemFid> replacement = MakeMwNod<CSystemFid>();
    CSystemFidParameters frame(true);
    frame.AddParam(SParam_Fid(original.Get(), replacement.Get(), nullptr));
    CSystemFidParameters::Scope scope(frame, false);

    // The node starts out non-null, so the checks show that a failed load clears the reference
    // instead of leaving the old object in it.
    CMwNodRef<CMwNod> node = MakeMwNod<CMwNod>();
    EXPECT_FALSE(CSystemFidParameters::RemappedLoadFromFid(node, original.Get(), nullptr));
    EXPECT_FALSE(node);
    node = MakeMwNod<CMwNod>();
    // A null fid fails in the same way as a fid that loads nothing, and also clears the node.
    EXPECT_FALSE(CSystemFidParameters::RemappedLoadFromFid(node, nullptr, nullptr));
    EXPECT_FALSE(node);
    // Neither failed load may leave a frame behind or pop the one pushed above.
    EXPECT_EQ(CSystemFidParameters::ActiveScopeCount(), 1u);
}

}  // namespace c_system_fid_parameters_test
