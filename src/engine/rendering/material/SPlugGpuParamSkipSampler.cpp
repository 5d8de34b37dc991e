/*
 * Clones, copies and compares the parameter that switches a sampler off. The key is the pair of
 * kind and sampler id, and the skip switch is the value.
 */
#include "engine/rendering/material/SPlugGpuParamSkipSampler.h"

std::unique_ptr<CSystemFidParameters::SParam> SPlugGpuParamSkipSampler::Duplicate() const
{
    return std::make_unique<SPlugGpuParamSkipSampler>(*this);
}

void SPlugGpuParamSkipSampler::CopyFrom(const SParam& source)
{
    const auto* other = dynamic_cast<const SPlugGpuParamSkipSampler*>(&source);
    if (other == nullptr || other == this) {
        return;
    }
    SParam::CopyFrom(source);
    samplerId = other->samplerId;
    skip = other->skip;
    kind = other->kind;
}

void SPlugGpuParamSkipSampler::Compare(const SParam& candidate, int& sameValue, int& differentKey) const
{
    const auto* other = dynamic_cast<const SPlugGpuParamSkipSampler*>(&candidate);
    // The same sampler under Material and under ShaderPass counts as two keys, so the two switches
    // stay apart.
    if (other == nullptr || other->kind != kind || !(other->samplerId == samplerId)) {
        StoreCompareResult(0, 1, sameValue, differentKey);
        return;
    }
    StoreCompareResult(other->skip == skip ? 1 : 0, 0, sameValue, differentKey);
}
