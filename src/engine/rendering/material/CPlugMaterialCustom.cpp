/*
 * Turns the settings of a custom material into the fid parameter set that shader files are loaded
 * under. CPlugMaterial calls SetMaterial when it links or unlinks the node, and a changed link
 * runs UpdateFidParameters, which rebuilds the whole set from State.
 */
#include "engine/rendering/material/CPlugMaterialCustom.h"

#include "engine/rendering/material/CPlugMaterial.h"
#include "engine/resources/system/CSystemFid.h"

CPlugMaterialCustom::SFlags::SFlags()
{
    for (std::size_t bit = 18; bit <= 24; ++bit) {
        shaderConfiguration_.set(bit);
    }
    for (std::size_t bit = 8; bit <= 14; ++bit) {
        shaderApplyConfiguration_.set(bit);
    }
}

bool CPlugMaterialCustom::SFlags::IsDefaultConfiguration() const
{
    // Default means equal to a fresh SFlags with its preset bits on, so flags cleared to zero are
    // not default.
    return *this == SFlags{};
}

CPlugMaterialCustom::CPlugMaterialCustom() : state_(std::make_unique<State>()) {}

CPlugMaterialCustom::~CPlugMaterialCustom() = default;

void CPlugMaterialCustom::SetMaterial(CPlugMaterial* material)
{
    // Linking the same material again skips the rebuild, so it cannot serve to publish edited
    // settings.
    if (material == state_->associatedMaterial) {
        return;
    }
    state_->associatedMaterial = material;
    UpdateFidParameters();
}

const CSystemFidParameters* CPlugMaterialCustom::AssociatedMaterialParameters() const
{
    const CPlugMaterial* material = state_->associatedMaterial;
    if (material == nullptr || material->ModelMaterial() == nullptr) {
        return nullptr;
    }
    const CSystemFid* fid = material->ModelMaterial()->Fid();
    return fid != nullptr ? &fid->Parameters() : nullptr;
}

void CPlugMaterialCustom::UpdateFidParameters()
{
    State& state = *state_;
    // Built aside so that a failure keeps the previous set.
    CSystemFidParameters parameters = CSystemFidParameters::None;
    // The flags parameter is added even when the settings still have their initial values.
    parameters.AddParam(SParamShaderFlags(state.shaderFlags, state.visibleFilter, state.shaderRequirement,
                                          ShaderFlagsParameterAudience(), false));
    for (const SPlugGpuParamSkipSampler& sampler : state.skipSamplers) {
        if (sampler.skip) {
            parameters.AddParam(sampler);
        }
    }
    // Bitmaps are passed on without an IsDefault test, unlike the effects below, so one with a
    // null fid is included.
    for (const SBitmap& bitmap : state.bitmaps) {
        parameters.AddParam(bitmap);
    }
    for (const SGpuFx& effect : state.vertexGpuFx) {
        if (!effect.IsDefault()) {
            parameters.AddParam(effect);
        }
    }
    for (const SGpuFx& effect : state.pixelGpuFx) {
        if (!effect.IsDefault()) {
            parameters.AddParam(effect);
        }
    }
    if (!state.functionShaderFids.empty()) {
        parameters.AddParam(SParamFuncShader(state.functionShaderFids));
    }
    state.fidParameters = std::move(parameters);
}
