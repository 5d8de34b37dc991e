#pragma once

#include "engine/core/Types.h"
#include "engine/core/nod/CMwId.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/core/nod/CPlug.h"
#include "engine/rendering/bitmap/SPlugVisibleFilter.h"
#include "engine/rendering/material/SPlugGpuParamSkipSampler.h"
#include "engine/rendering/shader/CPlugShader.h"
#include "engine/resources/system/CSystemFid.h"
#include "engine/resources/system/CSystemFidParameters.h"

#include <array>
#include <bitset>
#include <memory>
#include <vector>

class CPlugMaterial;
class CSystemFid;
class CSystemFidFile;

// The custom shader parameters of one material, and the fid parameter set
// that shader files are loaded under for it.
class CPlugMaterialCustom : public CPlug {
public:
    // Shader configuration bits; their meaning belongs to the game's shaders.
    class SFlags {
    public:
        SFlags();

        std::bitset<31>& ShaderConfiguration() { return shaderConfiguration_; }
        const std::bitset<31>& ShaderConfiguration() const { return shaderConfiguration_; }
        std::bitset<32>& ShaderApplyConfiguration() { return shaderApplyConfiguration_; }
        const std::bitset<32>& ShaderApplyConfiguration() const { return shaderApplyConfiguration_; }

        bool IsDefaultConfiguration() const;
        friend bool operator==(const SFlags&, const SFlags&) = default;

    private:
        std::bitset<31> shaderConfiguration_;
        std::bitset<32> shaderApplyConfiguration_;
    };

    // Which bitmap file a sampler reads.
    class SBitmap final : public CSystemFidParameters::SParam {
    public:
        SBitmap();
        SBitmap(const CMwId& samplerIdValue, CSystemFidFile* bitmapFidValue);
        SBitmap(const SBitmap&) = default;
        SBitmap& operator=(const SBitmap&) = default;
        ~SBitmap() override = default;

        std::unique_ptr<SParam> Duplicate() const override;
        void CopyFrom(const SParam& source) override;
        void Compare(const SParam& candidate, int& sameValue, int& differentKey) const override;
        bool IsDefault() const override { return bitmapFid == nullptr; }

        CMwId samplerId;
        // Not counted: fids belong to the file system.
        CSystemFidFile* bitmapFid = nullptr;
    };

    // A named array of four-float GPU registers.
    class SGpuFx final : public CSystemFidParameters::SParam {
    public:
        using Register = std::array<float, 4>;

        static constexpr u32 MinComponentCount = 1;
        static constexpr u32 MaxComponentCount = 4;
        static constexpr u32 MaxRegisterCount = 1023;

        SGpuFx();
        SGpuFx(const SGpuFx&) = default;
        SGpuFx& operator=(const SGpuFx&) = default;
        ~SGpuFx() override = default;

        std::unique_ptr<SParam> Duplicate() const override;
        // Throws std::length_error when the source's counts are refused.
        void CopyFrom(const SParam& source) override;
        // Same key: same id and scalar count; same value: the scalars have
        // identical encodings.
        void Compare(const SParam& candidate, int& sameValue, int& differentKey) const override;
        bool IsDefault() const override { return default_; }

        const CMwId& Id() const { return id_; }
        void SetId(const CMwId& id) { id_ = id; }
        void SetDefault(bool value) { default_ = value; }
        u32 ComponentCount() const { return componentCount_; }
        // Throws std::length_error outside [1, 4], changing nothing.
        void SetComponentCount(u32 count);
        u32 RegisterCount() const { return static_cast<u32>(registers_.size()); }
        // Throw std::out_of_range past the last register.
        Register& RegisterAt(u32 index);
        const Register& RegisterAt(u32 index) const;
        // Throws std::length_error above 1023. Dropping to 0 keeps the first
        // register aside, and growing back to 1 restores it.
        void SetRegisterCountAndAlloc(u32 count);

        // componentCount × registerCount.
        u32 ScalarCount() const { return componentCount_ * RegisterCount(); }

    private:
        bool HasSameScalars(const SGpuFx& other, u32 scalarCount) const;

        CMwId id_;
        bool default_ = true;
        u32 componentCount_ = 1;
        std::vector<Register> registers_;
        Register disabledFirstRegister_{};
    };

    // The shader flags, filter and requirement as one parameter.
    class SParamShaderFlags final : public CSystemFidParameters::SParam {
    public:
        SParamShaderFlags();
        SParamShaderFlags(const SFlags& flags, const SPlugVisibleFilter& filter,
                          const CPlugShader::SRequirement& requirementValue, AssetAudience audienceValue,
                          bool optionalValue);
        SParamShaderFlags(const SParamShaderFlags&) = default;
        SParamShaderFlags& operator=(const SParamShaderFlags&) = default;
        ~SParamShaderFlags() override = default;

        std::unique_ptr<SParam> Duplicate() const override;
        void CopyFrom(const SParam& source) override;
        void Compare(const SParam& candidate, int& sameValue, int& differentKey) const override;
        bool IsDefault() const override { return defaultParameter; }

        SFlags shaderFlags;
        SPlugVisibleFilter visibleFilter;
        CPlugShader::SRequirement requirement;
        bool defaultParameter = true;
    };

    // The function-shader files a shader links with.
    class SParamFuncShader final : public CSystemFidParameters::SParam {
    public:
        SParamFuncShader();
        explicit SParamFuncShader(std::vector<CMwNodRef<CSystemFid>> fids);
        SParamFuncShader(const SParamFuncShader&) = default;
        SParamFuncShader& operator=(const SParamFuncShader&) = default;
        ~SParamFuncShader() override = default;

        std::unique_ptr<SParam> Duplicate() const override;
        void CopyFrom(const SParam& source) override;
        void Compare(const SParam& candidate, int& sameValue, int& differentKey) const override;
        bool IsDefault() const override { return functionShaderFids.empty(); }

        std::vector<CMwNodRef<CSystemFid>> functionShaderFids;
    };

    CPlugMaterialCustom();
    ~CPlugMaterialCustom() override;
    CPlugMaterialCustom(const CPlugMaterialCustom&) = delete;
    CPlugMaterialCustom& operator=(const CPlugMaterialCustom&) = delete;

    // Editing through these does not recompute FidParameters.
    SFlags& ShaderFlags() { return state_->shaderFlags; }
    const SFlags& ShaderFlags() const { return state_->shaderFlags; }
    SPlugVisibleFilter& VisibleFilter() { return state_->visibleFilter; }
    const SPlugVisibleFilter& VisibleFilter() const { return state_->visibleFilter; }
    CPlugShader::SRequirement& ShaderRequirement() { return state_->shaderRequirement; }
    const CPlugShader::SRequirement& ShaderRequirement() const { return state_->shaderRequirement; }
    std::vector<SPlugGpuParamSkipSampler>& SkipSamplerParameters() { return state_->skipSamplers; }
    std::vector<SBitmap>& BitmapParameters() { return state_->bitmaps; }
    std::vector<SGpuFx>& VertexGpuFxParameters() { return state_->vertexGpuFx; }
    std::vector<SGpuFx>& PixelGpuFxParameters() { return state_->pixelGpuFx; }
    std::vector<CMwNodRef<CSystemFid>>& FuncShaderFids() { return state_->functionShaderFids; }
    const CSystemFidParameters& FidParameters() const { return state_->fidParameters; }

    void UpdateFidParameters();

    // Loads the shader node of `shaderFid` under the custom material's fid
    // parameters (none pushed without one). Null when nothing loads or the
    // node is not a shader. Defined with the asset readers.
    static CMwNodRef<CPlugShader> ShaderLoadFromFidParam(CSystemFid* shaderFid, CPlugMaterialCustom* customMaterial);

protected:
    friend class CPlugMaterial;

    void SetMaterial(CPlugMaterial* material);

private:
    struct State {
        // Not counted: the material holds this node.
        CPlugMaterial* associatedMaterial = nullptr;
        SFlags shaderFlags;
        SPlugVisibleFilter visibleFilter;
        CPlugShader::SRequirement shaderRequirement;
        std::vector<SPlugGpuParamSkipSampler> skipSamplers;
        std::vector<SBitmap> bitmaps;
        std::vector<SGpuFx> vertexGpuFx;
        std::vector<SGpuFx> pixelGpuFx;
        std::vector<CMwNodRef<CSystemFid>> functionShaderFids;
        CSystemFidParameters fidParameters;
    };

    CPlugMaterial* AssociatedMaterial() const { return state_->associatedMaterial; }
    // The fid parameters of the associated material's model; null when any
    // link of that chain is missing.
    const CSystemFidParameters* AssociatedMaterialParameters() const;

    std::unique_ptr<State> state_;
};
