#pragma once

#include "engine/core/Types.h"

// Asset types that a fid parameter can be aimed at. A fid whose type is not
// one of the named ones is `Other`.
enum class EAssetType : u8 {
    Other,
    PlugShader,
    PlugShaderGeneric,
    PlugShaderApply,
    PlugShaderSprite,
    PlugShaderPass,
    PlugBitmapSampler,
    PlugFileGPU,
    PlugFileVHlsl,
    PlugFileGPUV,
    PlugFileGPUP,
    Count,
};

// The set of asset types a fid parameter applies to.
class AssetAudience {
public:
    // Applies to nothing; the factories below build the useful sets.
    constexpr AssetAudience() = default;

    static constexpr AssetAudience Of(EAssetType type)
    {
        AssetAudience audience;
        audience.mask_ = Bit(type);
        return audience;
    }

    constexpr AssetAudience With(EAssetType type) const
    {
        AssetAudience audience = *this;
        audience.mask_ |= Bit(type);
        return audience;
    }

    constexpr AssetAudience With(AssetAudience other) const
    {
        AssetAudience audience = *this;
        audience.mask_ |= other.mask_;
        return audience;
    }

    constexpr bool Includes(EAssetType type) const { return (mask_ & Bit(type)) != 0; }
    constexpr bool IsEmpty() const { return mask_ == 0; }
    constexpr u32 Mask() const { return mask_; }

    friend constexpr bool operator==(AssetAudience, AssetAudience) = default;

private:
    static constexpr u32 Bit(EAssetType type)
    {
        const auto index = static_cast<u32>(type);
        return index < static_cast<u32>(EAssetType::Count) ? (1u << index) : 0u;
    }

    u32 mask_ = 0;
};

static_assert(static_cast<u32>(EAssetType::Count) <= 32);

// Every asset type, `Other` included.
AssetAudience AnyAssetAudience();
// PlugShader and its generic, apply and sprite kinds.
AssetAudience ShaderParameterAudience();
// The shader types and PlugShaderPass.
AssetAudience ShaderAndPassParameterAudience();
// The shader types and PlugBitmapSampler.
AssetAudience BitmapParameterAudience();
// The shader types, PlugShaderPass and the GPU program files.
AssetAudience ShaderFlagsParameterAudience();
