#pragma once

#include "engine/core/Types.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/core/nod/CPlug.h"
#include "engine/rendering/SPlugVDcls.h"
#include "engine/rendering/material/UPlugRenderDevice.h"
#include "engine/resources/material/EPlugSurfaceMaterialId.h"
#include "engine/resources/material/MaterialRenderDefinition.h"

#include <array>
#include <vector>

class CPlugMaterialCustom;
class CPlugShader;
class CPlugTree;
class CSystemFid;

// The engine's material node: the contact material the physics uses, the
// shaders per render device, an optional custom material and the render
// definition read from the game's material file.
class CPlugMaterial : public CPlug {
public:
    static const UPlugRenderDevice s_SupportedDevice;

    // The shaders of one render device: two variants loaded from shader
    // files and the active one.
    class SDeviceMat {
    public:
        struct ShaderVariant {
            // Not counted: fids belong to the file system.
            CSystemFid* source = nullptr;
            CMwNodRef<CPlugShader> loadedShader;
        };

        static constexpr u32 VariantCount = 2;

        SDeviceMat();
        SDeviceMat(const SDeviceMat&);
        SDeviceMat& operator=(const SDeviceMat&);
        SDeviceMat(SDeviceMat&&) noexcept;
        SDeviceMat& operator=(SDeviceMat&&) noexcept;
        ~SDeviceMat();

        // The variant accessors throw std::out_of_range for an index of 2 or more.
        CSystemFid* ShaderSourceAt(u32 index) const;
        void SetShaderSourceAt(u32 index, CSystemFid* source);
        CPlugShader* LoadedShaderAt(u32 index) const;
        void SetLoadedShaderAt(u32 index, CPlugShader* shader);

        CSystemFid* ActiveShaderSource() const { return activeShaderSource_; }
        void SetActiveShaderSource(CSystemFid* source) { activeShaderSource_ = source; }
        CPlugShader* ActiveShader() const;
        void SetActiveShader(CPlugShader* shader);

        // Loads the active source under the custom material's parameters;
        // null, leaving the active shader alone, without an active source.
        CPlugShader* LoadShader(CPlugMaterialCustom* custom);
        void ReleaseShaders();

        UPlugRenderDevice renderDevice;

    private:
        const ShaderVariant& VariantAt(u32 index) const;
        ShaderVariant& VariantAt(u32 index);

        std::array<ShaderVariant, VariantCount> shaderVariants_;
        CSystemFid* activeShaderSource_ = nullptr;
        CMwNodRef<CPlugShader> activeShader_;
    };

    // Cursor over every loaded shader variant.
    struct SItAllShader {
        u32 deviceMatIndex = 0;
        u32 shaderRefIndex = 0;
    };

    CPlugMaterial();
    explicit CPlugMaterial(CPlugShader* shader);
    ~CPlugMaterial() override;
    CPlugMaterial(const CPlugMaterial&) = delete;
    CPlugMaterial& operator=(const CPlugMaterial&) = delete;

    // A new material with no reference taken: the caller holds it.
    static CMwNod* MwNewCPlugMaterial();

    EPlugSurfaceMaterialId SurfaceMaterialId() const { return surfaceMaterialId_; }
    void SetSurfaceMaterialId(EPlugSurfaceMaterialId id) { surfaceMaterialId_ = id; }

    static UPlugRenderDevice ShaderGetDevice(const CPlugShader* shader);
    // 1 when a device material was inserted, 0 when one was reused or the
    // shader is null.
    int ShaderAdd(CPlugShader* shader, EPlugRenderDevice device, EPlugRenderQuality quality);

    // InvalidEngineIndex for an empty list.
    u32 GetSupportedDeviceMatIndex() const;
    int DoesContainShader(CPlugShader* shader, u32* indexOut) const;
    CPlugShader* GetSupportedShader();
    int AreAllShadersLoaded() const;

    bool AllShadersHaveNext(const SItAllShader& it) const;
    CPlugShader* AllShadersGetNextShader(SItAllShader& it) const;

    // 1 when every variant loaded.
    int ShaderLoadAll();
    u32 AllShadersGetTexCoordMaxCount();
    void AllShadersGetNeedTangents(int& first, int& second);
    void AllShadersGetGeometryRequirement(SPlugVDcls& declarations);
    void AllShadersCheckGeometryRequirement();

    // A custom material linked to another material is refused.
    void SetMaterialCustom(CPlugMaterialCustom* custom);

    // Tree optimisation asks each material to claim its tree first.
    void ModifyTreeBeforeOptim(CPlugTree* tree);

    // Rebuilds the device materials from the definition; a rejected
    // definition or exhausted memory leaves the material unchanged.
    void SetReplayRenderDefinition(const MaterialRenderDefinition& definition);
    const MaterialRenderDefinition& ReplayRenderDefinition() const { return replayRenderDefinition_; }

    CPlugMaterial* ModelMaterial() const { return materialModel.Get(); }
    CPlugMaterialCustom* CustomMaterial() const { return customMaterial.Get(); }

    u32 DeviceMaterialCount() const { return static_cast<u32>(deviceMaterials.size()); }
    const std::vector<SDeviceMat>& DeviceMaterials() const { return deviceMaterials; }

protected:
    void ShaderRemoveAll();

    std::vector<SDeviceMat> deviceMaterials;
    // No operation here sets it; loaders of derived materials may.
    CMwNodRef<CPlugMaterial> materialModel;
    CMwNodRef<CPlugMaterialCustom> customMaterial;

private:
    void CommonConstructor();
    // The custom material that shader loads run under.
    CPlugMaterialCustom* LoadingCustomMaterial() const;

    EPlugSurfaceMaterialId surfaceMaterialId_ = EPlugSurfaceMaterialId_Concrete;
    MaterialRenderDefinition replayRenderDefinition_;
};
