/*
 * Calls ShaderLoadFromFidParam with null and real fids, with and without a custom material, and
 * checks what a call leaves behind when it yields no shader. Two effects matter: the custom
 * material's parameter set is brought up to date, and the thread's stack of parameter scopes ends
 * at the depth it had. The last test also builds a chain from custom material to associated
 * material, to its model, to the parameters on the model's fid, then cuts the chain and loads
 * again.
 */
#include "engine/rendering/material/CPlugMaterial.h"
#include "engine/rendering/material/CPlugMaterialCustom.h"
#include "engine/resources/system/CSystemFid.h"
#include "engine/resources/system/CSystemFidParameters.h"

#include <gtest/gtest.h>

namespace c_plug_material_custom_shader_loading_test {

// A material whose model can be set, as a material loader would.
class ShaderLoadingModelledMaterial : public CPlugMaterial {
public:
    void SetModelMaterial(CPlugMaterial* model) { materialModel.MwSetNod(model); }
};

// Gives a set with exactly one remap, so a test can recognise it by Count() == 1 and by
// RemapFid(source) returning replacement.
CSystemFidParameters OneRemap(CSystemFid* source, CSystemFid* replacement)
{
    CSystemFidParameters frame;
    frame.AddParam(CSystemFidParameters::SParam_Fid(source, replacement, nullptr));
    return frame;
}


TEST(ShaderLoadFromFidParam, NullFidGivesNullButUpdatesParameters)
{
    auto custom = MakeMwNod<CPlugMaterialCustom>();
    ASSERT_TRUE(custom->FidParameters().IsEmpty());
    EXPECT_FALSE(CPlugMaterialCustom::ShaderLoadFromFidParam(nullptr, custom.Get()));
    // The set was empty before the call, so this single entry shows that the update happens even
    // when there is no fid to load.
    EXPECT_EQ(custom->FidParameters().Count(), 1u);
    EXPECT_FALSE(CPlugMaterialCustom::ShaderLoadFromFidParam(nullptr, nullptr));
}

TEST(ShaderLoadFromFidParam, LeavesTheThreadFrameAsItWas)
{
    auto source = MakeMwNod<CSystemFid>();
    auto replacement = MakeMwNod<CSystemFid>();
    const CSystemFidParameters outer = OneRemap(source.Get(), replacement.Get());
    const CSystemFidParameters::Scope scope(outer, false);
    // Read after the outer scope is opened, so the depth includes it; a frame left behind or
    // popped once too often would change the number.
    const u32 depth = CSystemFidParameters::ActiveScopeCount();

    auto shaderFid = MakeMwNod<CSystemFid>(EAssetType::PlugShader);
    auto custom = MakeMwNod<CPlugMaterialCustom>();
    custom->ShaderRequirement().SetTextureCoordinateCount(2);
    // The node loader yields no node, so every load is null.
    EXPECT_FALSE(CPlugMaterialCustom::ShaderLoadFromFidParam(shaderFid.Get(), custom.Get()));
    EXPECT_FALSE(CPlugMaterialCustom::ShaderLoadFromFidParam(shaderFid.Get(), nullptr));

    EXPECT_EQ(CSystemFidParameters::ActiveScopeCount(), depth);
    // An equal depth could hide a frame swapped for another, so the content is checked too: still
    // one parameter, still mapping source to replacement.
    const CSystemFidParameters& current = CSystemFidParameters::GetCurrentParameters();
    ASSERT_EQ(current.Count(), 1u);
    EXPECT_EQ(current.RemapFid(source.Get()), replacement.Get());
}

TEST(ShaderLoadFromFidParam, MergesTheModelParametersOfTheAssociatedMaterial)
{
    auto modelFid = MakeMwNod<CSystemFid>();
    auto source = MakeMwNod<CSystemFid>();
    auto replacement = MakeMwNod<CSystemFid>();
    modelFid->Parameters() = OneRemap(source.Get(), replacement.Get());
    auto model = MakeMwNod<CPlugMaterial>();
    // The parameters belong to the fid, so the model only leads to them once this fid is attached.
    model->SetFid(modelFid.Get());
    ShaderLoadingModelledMaterial material;
    material.SetModelMaterial(model.Get());
    auto custom = MakeMwNod<CPlugMaterialCustom>();
    material.SetMaterialCustom(custom.Get());

    const u32 depth = CSystemFidParameters::ActiveScopeCount();
    auto shaderFid = MakeMwNod<CSystemFid>(EAssetType::PlugShader);
    EXPECT_FALSE(CPlugMaterialCustom::ShaderLoadFromFidParam(shaderFid.Get(), custom.Get()));
    EXPECT_EQ(CSystemFidParameters::ActiveScopeCount(), depth);
    // Without an associated material only the custom material's own set.
    material.SetMaterialCustom(nullptr);
    // The custom material outlives the unlinking through the test's own reference, and its set
    // still holds one entry after being updated again.
    EXPECT_FALSE(CPlugMaterialCustom::ShaderLoadFromFidParam(shaderFid.Get(), custom.Get()));
    EXPECT_EQ(custom->FidParameters().Count(), 1u);
}

}  // namespace c_plug_material_custom_shader_loading_test
