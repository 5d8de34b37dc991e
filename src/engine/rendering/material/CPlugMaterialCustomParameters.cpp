/*
 * Implements cloning, copying and comparing for the bitmap, shader-flags and function-shader
 * parameters of a custom material. Duplicate goes through the copy constructor, while CopyFrom
 * overwrites an existing parameter and accepts only its own kind. Compare hands StoreCompareResult
 * a same-value and a different-key flag: 0, 1 for another key, 0, 0 for the same key with another
 * value, 1, 0 for a match. A bitmap's key is its sampler; for the other two kinds the type alone
 * is the key.
 */
#include "engine/rendering/material/CPlugMaterialCustom.h"

#include "engine/resources/system/CSystemFid.h"

#include <utility>

CPlugMaterialCustom::SBitmap::SBitmap() : SParam(BitmapParameterAudience(), false) {}

CPlugMaterialCustom::SBitmap::SBitmap(const CMwId& samplerIdValue, CSystemFidFile* bitmapFidValue)
    : SParam(BitmapParameterAudience(), false), samplerId(samplerIdValue), bitmapFid(bitmapFidValue)
{
}

std::unique_ptr<CSystemFidParameters::SParam> CPlugMaterialCustom::SBitmap::Duplicate() const
{
    return std::make_unique<SBitmap>(*this);
}

void CPlugMaterialCustom::SBitmap::CopyFrom(const SParam& source)
{
    const auto* other = dynamic_cast<const SBitmap*>(&source);
    // Tested before the base part is copied, so a parameter of another kind changes nothing here,
    // not even the audience.
    if (other == nullptr || other == this) {
        return;
    }
    SParam::CopyFrom(source);
    samplerId = other->samplerId;
    bitmapFid = other->bitmapFid;
}

void CPlugMaterialCustom::SBitmap::Compare(const SParam& candidate, int& sameValue, int& differentKey) const
{
    const auto* other = dynamic_cast<const SBitmap*>(&candidate);
    // Sampler S against sampler T is another key, so two bitmap parameters for different samplers
    // do not count as rival values.
    if (other == nullptr || !(other->samplerId == samplerId)) {
        StoreCompareResult(0, 1, sameValue, differentKey);
        return;
    }
    // Same sampler from here on: an equal fid gives 1, 0 and a different one gives 0, 0.
    StoreCompareResult(other->bitmapFid == bitmapFid ? 1 : 0, 0, sameValue, differentKey);
}

CPlugMaterialCustom::SParamShaderFlags::SParamShaderFlags() : SParam(ShaderFlagsParameterAudience(), false) {}

// Here the caller picks the audience and the optional flag; the default constructor fixes them to
// the shader-flags audience and not optional.
CPlugMaterialCustom::SParamShaderFlags::SParamShaderFlags(const SFlags& flags, const SPlugVisibleFilter& filter,
                                                          const CPlugShader::SRequirement& requirementValue,
                                                          AssetAudience audienceValue, bool optionalValue)
    : SParam(audienceValue, optionalValue),
      shaderFlags(flags),
      visibleFilter(filter),
      requirement(requirementValue),
      defaultParameter(false)
{
}

std::unique_ptr<CSystemFidParameters::SParam> CPlugMaterialCustom::SParamShaderFlags::Duplicate() const
{
    return std::make_unique<SParamShaderFlags>(*this);
}

void CPlugMaterialCustom::SParamShaderFlags::CopyFrom(const SParam& source)
{
    const auto* other = dynamic_cast<const SParamShaderFlags*>(&source);
    if (other == nullptr || other == this) {
        return;
    }
    SParam::CopyFrom(source);
    shaderFlags = other->shaderFlags;
    visibleFilter = other->visibleFilter;
    requirement = other->requirement;
    // Part of the value that Compare checks, so leaving it out would make a copy compare unequal
    // to its source.
    defaultParameter = other->defaultParameter;
}

void CPlugMaterialCustom::SParamShaderFlags::Compare(const SParam& candidate, int& sameValue,
                                                     int& differentKey) const
{
    // There is one shader-flags setting: any other one is the same key.
    const auto* other = dynamic_cast<const SParamShaderFlags*>(&candidate);
    if (other == nullptr) {
        StoreCompareResult(0, 1, sameValue, differentKey);
        return;
    }
    // All four parts must agree. The filters are matched by equivalent selection rather than by
    // ==, so a difference in one part alone gives 0, 0.
    const bool same = other->defaultParameter == defaultParameter && other->shaderFlags == shaderFlags &&
                      other->visibleFilter.HasEquivalentSelection(visibleFilter) &&
                      other->requirement == requirement;
    StoreCompareResult(same ? 1 : 0, 0, sameValue, differentKey);
}

CPlugMaterialCustom::SParamFuncShader::SParamFuncShader() : SParam(ShaderParameterAudience(), false) {}

// Taken by value and moved, so a caller that passes a temporary list hands it over without copying
// the references.
CPlugMaterialCustom::SParamFuncShader::SParamFuncShader(std::vector<CMwNodRef<CSystemFid>> fids)
    : SParam(ShaderParameterAudience(), false), functionShaderFids(std::move(fids))
{
}

std::unique_ptr<CSystemFidParameters::SParam> CPlugMaterialCustom::SParamFuncShader::Duplicate() const
{
    return std::make_unique<SParamFuncShader>(*this);
}

void CPlugMaterialCustom::SParamFuncShader::CopyFrom(const SParam& source)
{
    const auto* other = dynamic_cast<const SParamFuncShader*>(&source);
    if (other == nullptr || other == this) {
        return;
    }
    SParam::CopyFrom(source);
    // Replaces the entire list; entries held before are dropped, not merged.
    functionShaderFids = other->functionShaderFids;
}

void CPlugMaterialCustom::SParamFuncShader::Compare(const SParam& candidate, int& sameValue,
                                                    int& differentKey) const
{
    const auto* other = dynamic_cast<const SParamFuncShader*>(&candidate);
    if (other == nullptr) {
        StoreCompareResult(0, 1, sameValue, differentKey);
        return;
    }
    // Vector equality depends on order and length: the same two fids listed the other way round
    // give 0, 0.
    StoreCompareResult(other->functionShaderFids == functionShaderFids ? 1 : 0, 0, sameValue, differentKey);
}
