/*
 * Checks how a custom material turns its editable lists (skip samplers, bitmaps, vertex and pixel
 * effects, function shaders) into one flat parameter set, and how the parameter classes compare
 * and copy. UpdateFidParameters does the conversion on demand, so edits show only after it is
 * called. Merging rests on Compare, which reports separately whether two entries have different
 * keys and whether they hold the same value. The effect tests pin down register storage: limits,
 * resizing, and which scalars take part in a comparison.
 */
#include "engine/rendering/material/CPlugMaterialCustom.h"
#include "engine/rendering/material/SPlugGpuParamSkipSampler.h"
#include "engine/resources/system/CSystemFidFile.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

namespace c_plug_material_custom_test {

using SGpuFx = CPlugMaterialCustom::SGpuFx;

CMwId Name(const char* text)
{
    return CMwId::CreateFromLocalName(text);
}

// Makes an effect that an update will keep, because it is marked as not default. It needs at least
// one register, since firstValue goes into slot 0 of register 0.
SGpuFx MakeEffect(const char* id, u32 components, u32 registers, float firstValue)
{
    SGpuFx effect;
    effect.SetId(Name(id));
    effect.SetDefault(false);
    effect.SetComponentCount(components);
    effect.SetRegisterCountAndAlloc(registers);
    effect.RegisterAt(0)[0] = firstValue;
    return effect;
}

// Holds the two out-values of Compare, used as 0 or 1. They are independent: two entries can share
// a key and still differ in value.
struct CompareResult {
    int sameValue;
    int differentKey;
};

CompareResult CompareParams(const CSystemFidParameters::SParam& stored, const CSystemFidParameters::SParam& candidate)
{
    // Starting from -1 means an out-value that Compare failed to write cannot pass for a real 0 or
    // 1.
    CompareResult result{-1, -1};
    stored.Compare(candidate, result.sameValue, result.differentKey);
    return result;
}

// Returns an empty text when nothing is thrown, which then fails against the expected message.
// Exceptions of other types pass through and fail the test by themselves.
std::string LengthErrorMessage(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::length_error& error) {
        return error.what();
    }
    return {};
}


TEST(CPlugMaterialCustom, NewCustomMaterialYieldsOneShaderFlagsParameter)
{
    CPlugMaterialCustom custom;
    EXPECT_TRUE(custom.FidParameters().IsEmpty());
    custom.UpdateFidParameters();
    ASSERT_EQ(custom.FidParameters().Count(), 1u);
    EXPECT_TRUE(custom.FidParameters().IsInclusive());
    const auto* flags =
        dynamic_cast<const CPlugMaterialCustom::SParamShaderFlags*>(&custom.FidParameters().At(0));
    ASSERT_NE(flags, nullptr);
    // IsDefault speaks of the entry, not of the configuration inside it: the entry is not default
    // while its configuration is, so an untouched material still yields one parameter.
    EXPECT_FALSE(flags->IsDefault());
    EXPECT_TRUE(flags->shaderFlags.IsDefaultConfiguration());
    // As bit positions, the first mask has bits 18 to 24 set and the second bits 8 to 14, seven
    // bits each.
    EXPECT_EQ(flags->shaderFlags.ShaderConfiguration().to_ulong(), 0x01FC0000ul);
    EXPECT_EQ(flags->shaderFlags.ShaderApplyConfiguration().to_ulong(), 0x00007F00ul);
    EXPECT_EQ(flags->visibleFilter.TestedCategories(), 0u);
    EXPECT_EQ(flags->visibleFilter.SelectedCategories(), 0u);
    EXPECT_EQ(flags->requirement, CPlugShader::SRequirement{});
    EXPECT_EQ(flags->audience, ShaderFlagsParameterAudience());
}

TEST(CPlugMaterialCustom, DefaultEntriesAreLeftOutExceptBitmaps)
{
    CPlugMaterialCustom custom;
    custom.SkipSamplerParameters().emplace_back(Name("Diffuse"), SPlugGpuParamSkipSampler::Material,
                                                AnyAssetAudience());
    custom.VertexGpuFxParameters().emplace_back();
    custom.BitmapParameters().emplace_back(Name("Diffuse"), nullptr);
    custom.UpdateFidParameters();
    // The shader flags come first and the bitmap second. The bitmap stays although its fid is
    // null, while the sampler with skip unset and the untouched vertex effect are dropped.
    ASSERT_EQ(custom.FidParameters().Count(), 2u);
    EXPECT_NE(dynamic_cast<const CPlugMaterialCustom::SBitmap*>(&custom.FidParameters().At(1)), nullptr);

    custom.SkipSamplerParameters()[0].skip = true;
    auto fid = MakeMwNod<CSystemFid>();
    custom.FuncShaderFids().emplace_back(fid.Get());
    custom.PixelGpuFxParameters().push_back(MakeEffect("Tint", 4, 1, 0.5f));
    // Edits are not reflected until the next update.
    EXPECT_EQ(custom.FidParameters().Count(), 2u);
    custom.UpdateFidParameters();
    // Flags, skip sampler, bitmap, pixel effect and function shaders make five, in that order; the
    // vertex effect is still default and still left out. The indices below depend on this order.
    ASSERT_EQ(custom.FidParameters().Count(), 5u);
    EXPECT_NE(dynamic_cast<const SPlugGpuParamSkipSampler*>(&custom.FidParameters().At(1)), nullptr);
    EXPECT_NE(dynamic_cast<const CPlugMaterialCustom::SBitmap*>(&custom.FidParameters().At(2)), nullptr);
    EXPECT_NE(dynamic_cast<const SGpuFx*>(&custom.FidParameters().At(3)), nullptr);
    const auto* functions =
        dynamic_cast<const CPlugMaterialCustom::SParamFuncShader*>(&custom.FidParameters().At(4));
    ASSERT_NE(functions, nullptr);
    ASSERT_EQ(functions->functionShaderFids.size(), 1u);
    EXPECT_EQ(functions->functionShaderFids[0].Get(), fid.Get());
}

TEST(CPlugMaterialCustom, SameKeyEntriesMergeIntoTheLaterValue)
{
    // The fids are declared before the custom material, so they are destroyed after it and outlast
    // the entries that refer to them.
    CSystemFidFile first("a.dds", EAssetType::Other);
    CSystemFidFile second("b.dds", EAssetType::Other);
    CPlugMaterialCustom custom;
    custom.BitmapParameters().emplace_back(Name("Diffuse"), &first);
    custom.BitmapParameters().emplace_back(Name("Diffuse"), &second);
    custom.VertexGpuFxParameters().push_back(MakeEffect("Wave", 2, 1, 1.0f));
    // Two components in one register and one component in two registers both make 2 scalars, so
    // this has the same key as the vertex effect above. Pixel effects are added after vertex
    // effects, so this one wins.
    custom.PixelGpuFxParameters().push_back(MakeEffect("Wave", 1, 2, 3.0f));
    custom.UpdateFidParameters();
    // Flags, one bitmap and one effect remain out of the five entries that went in.
    ASSERT_EQ(custom.FidParameters().Count(), 3u);
    const auto* bitmap = dynamic_cast<const CPlugMaterialCustom::SBitmap*>(&custom.FidParameters().At(1));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->bitmapFid, &second);
    const auto* effect = dynamic_cast<const SGpuFx*>(&custom.FidParameters().At(2));
    ASSERT_NE(effect, nullptr);
    // The later entry replaces the shape as well as the numbers: 1 by 2 with 3.0 instead of 2 by 1
    // with 1.0.
    EXPECT_EQ(effect->ComponentCount(), 1u);
    EXPECT_EQ(effect->RegisterCount(), 2u);
    EXPECT_EQ(std::bit_cast<u32>(effect->RegisterAt(0)[0]), std::bit_cast<u32>(3.0f));
}

TEST(CPlugMaterialCustomGpuFx, CountLimitsThrowTheSystemMessages)
{
    SGpuFx effect;
    EXPECT_NO_THROW(effect.SetRegisterCountAndAlloc(1023));
    EXPECT_EQ(effect.RegisterCount(), 1023u);
    // 1023 is the largest count accepted. The refused 1024 must leave the earlier count in place,
    // so the check comes before any change.
    EXPECT_EQ(LengthErrorMessage([&] { effect.SetRegisterCountAndAlloc(1024); }),
              "GPU parameter register count exceeds 1023");
    EXPECT_EQ(effect.RegisterCount(), 1023u);

    effect.SetComponentCount(3);
    // One value on each side of the range 1 to 4; after either refusal the count is still the 3
    // set above.
    for (u32 refused : {0u, 5u}) {
        EXPECT_EQ(LengthErrorMessage([&] { effect.SetComponentCount(refused); }),
                  "GPU parameter component count must be between 1 and 4");
        EXPECT_EQ(effect.ComponentCount(), 3u);
    }
    // With 1023 registers the valid indices run from 0 to 1022, so this is the first one past the
    // end.
    EXPECT_THROW(static_cast<void>(effect.RegisterAt(1023)), std::out_of_range);
}

TEST(CPlugMaterialCustomGpuFx, RegisterResizeKeepsTheFirstRegisterAside)
{
    const SGpuFx::Register r0{1.0f, 2.0f, 3.0f, 4.0f};
    const SGpuFx::Register r1{5.0f, 6.0f, 7.0f, 8.0f};
    const SGpuFx::Register zero{};
    // Each case starts from a fresh two-register effect, because a resize also affects the
    // register kept aside and would carry over into the next case.
    auto start = [&] {
        SGpuFx effect;
        effect.SetRegisterCountAndAlloc(2);
        effect.RegisterAt(0) = r0;
        effect.RegisterAt(1) = r1;
        return effect;
    };

    SGpuFx grown = start();
    // Growing from 2 to 3 keeps both existing registers and fills the new one with zeros.
    grown.SetRegisterCountAndAlloc(3);
    ASSERT_EQ(grown.RegisterCount(), 3u);
    EXPECT_EQ(grown.RegisterAt(0), r0);
    EXPECT_EQ(grown.RegisterAt(1), r1);
    EXPECT_EQ(grown.RegisterAt(2), zero);

    SGpuFx restored = start();
    // Dropping to no registers loses r1 but keeps r0 aside, and growing back to exactly one
    // register brings r0 back.
    restored.SetRegisterCountAndAlloc(0);
    EXPECT_EQ(restored.RegisterCount(), 0u);
    restored.SetRegisterCountAndAlloc(1);
    ASSERT_EQ(restored.RegisterCount(), 1u);
    EXPECT_EQ(restored.RegisterAt(0), r0);

    SGpuFx shrunk = start();
    shrunk.SetRegisterCountAndAlloc(1);
    ASSERT_EQ(shrunk.RegisterCount(), 1u);
    EXPECT_EQ(shrunk.RegisterAt(0), r0);

    // Growing from none past one does not restore.
    SGpuFx wide = start();
    wide.SetRegisterCountAndAlloc(0);
    wide.SetRegisterCountAndAlloc(2);
    EXPECT_EQ(wide.RegisterAt(0), zero);
}

TEST(CPlugMaterialCustomGpuFx, KeyIsIdAndScalarCount)
{
    // The scalar count is components times registers: 1 * 2 and 2 * 1 both give 2 and share a key,
    // while 4 * 1 gives 4 and does not. A different id separates effects of equal size.
    const SGpuFx oneByTwo = MakeEffect("Wave", 1, 2, 0.0f);
    const SGpuFx twoByOne = MakeEffect("Wave", 2, 1, 0.0f);
    const SGpuFx other = MakeEffect("Foam", 2, 1, 0.0f);
    const SGpuFx four = MakeEffect("Wave", 4, 1, 0.0f);
    EXPECT_EQ(CompareParams(oneByTwo, twoByOne).differentKey, 0);
    EXPECT_EQ(CompareParams(twoByOne, other).differentKey, 1);
    EXPECT_EQ(CompareParams(twoByOne, four).differentKey, 1);
}

TEST(CPlugMaterialCustomGpuFx, ValuesCompareEncodingsInFlatOrder)
{
    SGpuFx a = MakeEffect("Wave", 2, 2, 0.0f);
    SGpuFx b = MakeEffect("Wave", 2, 2, 0.0f);
    EXPECT_EQ(CompareParams(a, b).sameValue, 1);

    // Scalars 0..3 are all of register 0, not the first two of each register.
    b.RegisterAt(0)[3] = 9.0f;
    EXPECT_EQ(CompareParams(a, b).sameValue, 0);
    b.RegisterAt(0)[3] = 0.0f;
    // A register has four slots whatever the component count, so scalar i sits in register i / 4,
    // slot i % 4. This is scalar 4, just past the 2 * 2 = 4 that are compared, and a difference
    // here goes unnoticed.
    b.RegisterAt(1)[0] = 9.0f;
    EXPECT_EQ(CompareParams(a, b).sameValue, 1);
    b.RegisterAt(1)[0] = 0.0f;

    // Bit patterns are compared, not numbers: 0.0 and -0.0 are equal as floats but count as
    // different here, while two NaNs with the same bits count as the same although NaN never
    // equals itself.
    b.RegisterAt(0)[1] = -0.0f;
    EXPECT_EQ(CompareParams(a, b).sameValue, 0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    a.RegisterAt(0)[1] = nan;
    b.RegisterAt(0)[1] = nan;
    EXPECT_EQ(CompareParams(a, b).sameValue, 1);
    EXPECT_EQ(CompareParams(a, b).differentKey, 0);
}

TEST(CPlugMaterialCustomGpuFx, DuplicateAndCopyFrom)
{
    SGpuFx source = MakeEffect("Wave", 3, 4, 2.5f);
    source.RegisterAt(3)[2] = 7.0f;
    const auto copy = source.Duplicate();
    const auto* duplicate = dynamic_cast<const SGpuFx*>(copy.get());
    ASSERT_NE(duplicate, nullptr);
    EXPECT_EQ(duplicate->Id(), source.Id());
    EXPECT_FALSE(duplicate->IsDefault());
    EXPECT_EQ(duplicate->ComponentCount(), 3u);
    EXPECT_EQ(duplicate->RegisterCount(), 4u);
    // Checked on its own because Compare would miss it: 3 * 4 = 12 scalars cover registers 0 to 2,
    // and this slot is scalar 3 * 4 + 2 = 14. Duplicate has to copy the whole storage, not just
    // the compared part.
    EXPECT_EQ(std::bit_cast<u32>(duplicate->RegisterAt(3)[2]), std::bit_cast<u32>(7.0f));
    EXPECT_EQ(CompareParams(source, *duplicate).sameValue, 1);

    SGpuFx target;
    // A source of another class changes nothing, so the target keeps both its default mark and its
    // initial audience.
    target.CopyFrom(CPlugMaterialCustom::SBitmap{});
    EXPECT_TRUE(target.IsDefault());
    EXPECT_EQ(target.audience, ShaderAndPassParameterAudience());
}

TEST(CPlugMaterialCustomParameters, KeysAndValuesPerClass)
{
    CSystemFidFile fidA("a.dds", EAssetType::Other);
    CSystemFidFile fidB("b.dds", EAssetType::Other);
    const CPlugMaterialCustom::SBitmap bitmapA(Name("Diffuse"), &fidA);
    const CPlugMaterialCustom::SBitmap bitmapB(Name("Diffuse"), &fidB);
    const CPlugMaterialCustom::SBitmap otherSampler(Name("Normal"), &fidA);
    // The sampler id is the key and the fid is the value: the same id with another file is a
    // conflict to merge, and another id is a separate entry.
    EXPECT_EQ(CompareParams(bitmapA, bitmapB).differentKey, 0);
    EXPECT_EQ(CompareParams(bitmapA, bitmapB).sameValue, 0);
    EXPECT_EQ(CompareParams(bitmapA, bitmapA).sameValue, 1);
    EXPECT_EQ(CompareParams(bitmapA, otherSampler).differentKey, 1);

    const SPlugGpuParamSkipSampler material(Name("Diffuse"), SPlugGpuParamSkipSampler::Material, AnyAssetAudience());
    const SPlugGpuParamSkipSampler pass(Name("Diffuse"), SPlugGpuParamSkipSampler::ShaderPass, AnyAssetAudience());
    // The kind belongs to the key, so one sampler can have a material entry and a shader pass
    // entry side by side. The skip flag is only the value.
    EXPECT_EQ(CompareParams(material, pass).differentKey, 1);
    SPlugGpuParamSkipSampler skipping = material;
    skipping.skip = true;
    EXPECT_EQ(CompareParams(material, skipping).differentKey, 0);
    EXPECT_EQ(CompareParams(material, skipping).sameValue, 0);
    EXPECT_EQ(skipping.Kind(), SPlugGpuParamSkipSampler::Material);

    // Shader flags: one key; filters compared by equivalent selection.
    CPlugMaterialCustom::SParamShaderFlags flagsA(CPlugMaterialCustom::SFlags{}, SPlugVisibleFilter(8, 12),
                                                  CPlugShader::SRequirement{}, ShaderFlagsParameterAudience(), false);
    CPlugMaterialCustom::SParamShaderFlags flagsB(CPlugMaterialCustom::SFlags{}, SPlugVisibleFilter(8, 8),
                                                  CPlugShader::SRequirement{}, ShaderFlagsParameterAudience(), true);
    // 12 and 8 differ only in the bit worth 4, which lies outside the first argument 8, so both
    // filters select alike. The last constructor argument also differs, false against true, and
    // does not affect the result.
    EXPECT_EQ(CompareParams(flagsA, flagsB).sameValue, 1);
    // One changed configuration bit alters the value but not the key, so two flags entries always
    // collide and can never sit side by side.
    flagsB.shaderFlags.ShaderConfiguration().set(0);
    EXPECT_EQ(CompareParams(flagsA, flagsB).sameValue, 0);
    EXPECT_EQ(CompareParams(flagsA, flagsB).differentKey, 0);
    EXPECT_EQ(CompareParams(flagsA, CPlugMaterialCustom::SParamShaderFlags{}).sameValue, 0);

    auto fid = MakeMwNod<CSystemFid>();
    const CPlugMaterialCustom::SParamFuncShader functions({CMwNodRef<CSystemFid>(fid.Get())});
    const CPlugMaterialCustom::SParamFuncShader none;
    // The fid list is only the value. A list with one fid and an empty one share a key, and the
    // empty one counts as default.
    EXPECT_EQ(CompareParams(functions, none).differentKey, 0);
    EXPECT_EQ(CompareParams(functions, none).sameValue, 0);
    EXPECT_TRUE(none.IsDefault());

    // Against another class: a different key, and CopyFrom ignores it.
    for (const CSystemFidParameters::SParam* stored :
         {static_cast<const CSystemFidParameters::SParam*>(&bitmapA),
          static_cast<const CSystemFidParameters::SParam*>(&material),
          static_cast<const CSystemFidParameters::SParam*>(&flagsA),
          static_cast<const CSystemFidParameters::SParam*>(&functions)}) {
        const SGpuFx effect;
        const CompareResult result = CompareParams(*stored, effect);
        // Both out-values must be written even for a foreign class; a Compare that returned early
        // would leave them at -1 and fail here.
        EXPECT_EQ(result.differentKey, 1);
        EXPECT_EQ(result.sameValue, 0);
    }
    CPlugMaterialCustom::SBitmap target(Name("Target"), &fidB);
    // The foreign copy goes first, while the target still holds its own id, so a wrongly applied
    // copy would show. The copy from the same class then replaces both id and fid.
    target.CopyFrom(material);
    EXPECT_EQ(target.samplerId, Name("Target"));
    target.CopyFrom(bitmapA);
    EXPECT_EQ(target.samplerId, Name("Diffuse"));
    EXPECT_EQ(target.bitmapFid, &fidA);
}

}  // namespace c_plug_material_custom_test
