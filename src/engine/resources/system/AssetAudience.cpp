/*
 * Builds the common audiences by chaining With, which returns a new set each time. The bitmap,
 * pass and flags sets start from the shader set, so a type added there reaches them too.
 */
#include "engine/resources/system/AssetAudience.h"

AssetAudience AnyAssetAudience()
{
    AssetAudience audience;
    // Other is 0 and Count is 11, so bits 0 to 10 are set and the mask is 0x7FF.
    for (u32 index = 0; index < static_cast<u32>(EAssetType::Count); ++index) {
        audience = audience.With(static_cast<EAssetType>(index));
    }
    return audience;
}

AssetAudience ShaderParameterAudience()
{
    return AssetAudience::Of(EAssetType::PlugShader)
        .With(EAssetType::PlugShaderGeneric)
        .With(EAssetType::PlugShaderApply)
        .With(EAssetType::PlugShaderSprite);
}

AssetAudience ShaderAndPassParameterAudience()
{
    return ShaderParameterAudience().With(EAssetType::PlugShaderPass);
}

AssetAudience BitmapParameterAudience()
{
    return ShaderParameterAudience().With(EAssetType::PlugBitmapSampler);
}

AssetAudience ShaderFlagsParameterAudience()
{
    return ShaderAndPassParameterAudience()
        .With(EAssetType::PlugFileGPU)
        .With(EAssetType::PlugFileVHlsl)
        .With(EAssetType::PlugFileGPUV)
        .With(EAssetType::PlugFileGPUP);
}
