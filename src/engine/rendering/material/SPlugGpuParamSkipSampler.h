/*
 * Defines a parameter that turns one sampler off, either for a material or for a shader pass. The
 * constructors set the key and the audience, but the switch starts off and has to be set
 * afterwards.
 */
#pragma once

#include "engine/core/nod/CMwId.h"
#include "engine/resources/system/CSystemFidParameters.h"

#include <memory>

// Switches one sampler of a material or of a shader pass off.
class SPlugGpuParamSkipSampler final : public CSystemFidParameters::SParam {
public:
    enum EKind : u32 {
        Material = 0,
        ShaderPass = 1,
    };

    SPlugGpuParamSkipSampler() : SParam(AnyAssetAudience(), false) {}
    SPlugGpuParamSkipSampler(const CMwId& samplerIdValue, EKind kindValue, AssetAudience audienceValue)
        : SParam(audienceValue, false), samplerId(samplerIdValue), kind(kindValue) {}
    SPlugGpuParamSkipSampler(const SPlugGpuParamSkipSampler&) = default;
    SPlugGpuParamSkipSampler& operator=(const SPlugGpuParamSkipSampler&) = default;
    ~SPlugGpuParamSkipSampler() override = default;

    std::unique_ptr<SParam> Duplicate() const override;
    void CopyFrom(const SParam& source) override;
    // Same key: same kind and sampler; same value: same switch.
    void Compare(const SParam& candidate, int& sameValue, int& differentKey) const override;
    // True for a freshly built parameter, whatever its sampler and kind, until skip is set.
    bool IsDefault() const override { return !skip; }

    EKind Kind() const { return kind; }

    // With kind this forms the key, so changing either one makes it a different parameter.
    CMwId samplerId;
    bool skip = false;
    EKind kind = Material;
};
