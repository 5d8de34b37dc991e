#pragma once

#include "engine/core/Types.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/core/nod/CPlug.h"

#include <vector>

class CPlugBitmap;
class CPlugBitmapAddress;
class CPlugBitmapRender;
class CPlugShaderPass;
class CSystemPackDesc;

// How a surface is drawn: the geometry it needs and its passes. Nothing is
// drawn here; trees, visuals and the physics read these settings.
class CPlugShader : public CPlug {
public:
    // What a shader needs of the visual it is applied to.
    class SRequirement {
    public:
        u32 TextureCoordinateCount() const { return textureCoordinateCount_; }
        void SetTextureCoordinateCount(u32 count) { textureCoordinateCount_ = count; }
        bool RequiresVertexNormal() const { return vertexNormal_; }
        void SetRequiresVertexNormal(bool value) { vertexNormal_ = value; }
        bool RequiresVertexColor() const { return vertexColor_; }
        void SetRequiresVertexColor(bool value) { vertexColor_ = value; }
        bool RequiresFirstTangent() const { return firstTangent_; }
        void SetRequiresFirstTangent(bool value) { firstTangent_ = value; }
        bool RequiresSecondTangent() const { return secondTangent_; }
        void SetRequiresSecondTangent(bool value) { secondTangent_ = value; }

        friend bool operator==(const SRequirement&, const SRequirement&) = default;

    private:
        u32 textureCoordinateCount_ = 0;
        bool vertexNormal_ = true;
        bool vertexColor_ = false;
        bool firstTangent_ = false;
        bool secondTangent_ = false;
    };

    CPlugShader();
    // Detaches every pass.
    ~CPlugShader() override;

    virtual void CheckGeometryRequirement();

    SRequirement& Requirement() { return requirement_; }
    const SRequirement& Requirement() const { return requirement_; }

    // Null and passes already listed are ignored.
    void AddPass(CPlugShaderPass* pass);
    u32 GetPassToRenderCount() const { return static_cast<u32>(passes_.size()); }
    CPlugShaderPass* GetPassToRender(u32 index) const;
    void RemovePasses();

    u32 RequiredTexCoordCount() const { return requirement_.TextureCoordinateCount(); }
    bool RequiresVertexNormal() const { return requirement_.RequiresVertexNormal(); }
    bool RequiresVertexColor() const { return requirement_.RequiresVertexColor(); }
    bool RequiresFirstTangent() const { return requirement_.RequiresFirstTangent(); }
    bool RequiresSecondTangent() const { return requirement_.RequiresSecondTangent(); }
    bool RequiresShadowTexCoords() const { return RequiresFirstTangent(); }
    bool RequiresLightTexCoords() const { return RequiresSecondTangent(); }
    bool RequiresGeneratedTexCoords() const { return RequiresShadowTexCoords() || RequiresLightTexCoords(); }

    // Entry i is the first bitmap address of pass i.
    u32 GetRenderBeforeCount() const { return GetPassToRenderCount(); }
    // Null past the end or for a pass without addresses.
    CPlugBitmapAddress* GetRenderBeforeAt(u32 index) const;
    int RenderBeforeEntryMatchesPackDesc(u32 index, const CSystemPackDesc& packDesc) const;

    void SetDirty(int dirty, int visionDirty)
    {
        dirty_ = dirty != 0;
        visionDirty_ = visionDirty != 0;
    }
    bool IsDirty() const { return dirty_; }
    bool IsVisionDirty() const { return visionDirty_; }

    void SetArchiveFlags(u32 flags) { archiveFlags_ = flags; }
    u32 ArchiveFlags() const { return archiveFlags_; }

    // The first render-before entry whose bitmap renders a kind of classId;
    // the out-parameters are written only on a match.
    CPlugBitmapRender* FindBitmapRenderByClassId(u32 classId, CPlugBitmap** outBitmap,
                                                 CPlugBitmapAddress** outAddress) const;

protected:
    void MarkDirtyAndVisionDirty()
    {
        dirty_ = true;
        visionDirty_ = true;
    }

private:
    const CPlugBitmapAddress* RenderBeforeAddress(u32 index) const;

    SRequirement requirement_;
    std::vector<CMwNodRef<CPlugShaderPass>> passes_;
    bool dirty_ = false;
    bool visionDirty_ = false;
    u32 archiveFlags_ = 0;
};
