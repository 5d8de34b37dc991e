/*
 * Manages a shader's passes and looks up the bitmaps they draw. Adding a pass gives it a back
 * pointer to the shader and its index, and removing the passes or destroying the shader clears
 * that pointer again. The render-before lookups see only the first bitmap address of each pass,
 * and FindBitmapRenderByClassId walks them in pass order.
 */
#include "engine/rendering/shader/CPlugShader.h"

#include "engine/rendering/bitmap/CPlugBitmap.h"
#include "engine/rendering/bitmap/CPlugBitmapRender.h"
#include "engine/rendering/shader/CPlugBitmapAddress.h"
#include "engine/rendering/shader/CPlugShaderPass.h"
#include "engine/resources/system/CSystemPackDesc.h"

#include <algorithm>

CPlugShader::CPlugShader() = default;

CPlugShader::~CPlugShader()
{
    // Others may still hold a pass, and its pointer to this shader is not counted, so it must be
    // cleared before the shader goes.
    for (const auto& pass : passes_) {
        pass->DetachShader();
    }
}

void CPlugShader::CheckGeometryRequirement()
{
    // Sets only the normal flag and leaves the other requirements as they are.
    requirement_.SetRequiresVertexNormal(true);
}

void CPlugShader::AddPass(CPlugShaderPass* pass)
{
    if (pass == nullptr) {
        return;
    }
    const bool listed = std::any_of(passes_.begin(), passes_.end(),
                                    [pass](const auto& entry) { return entry.Get() == pass; });
    if (listed) {
        return;
    }
    // Makes room before the pass is attached: if this throws, the pass does not yet point here,
    // and the append below needs no allocation.
    passes_.reserve(passes_.size() + 1);
    // The count before the append is the new pass's index, so the first pass gets 0.
    pass->AttachShader(this, GetPassToRenderCount());
    passes_.emplace_back(pass);
    MarkDirtyAndVisionDirty();
}

CPlugShaderPass* CPlugShader::GetPassToRender(u32 index) const
{
    return index < passes_.size() ? passes_[index].Get() : nullptr;
}

void CPlugShader::RemovePasses()
{
    for (const auto& pass : passes_) {
        pass->DetachShader();
    }
    // Comes after the detaching, since clearing drops the references the loop relies on.
    passes_.clear();
    MarkDirtyAndVisionDirty();
}

const CPlugBitmapAddress* CPlugShader::RenderBeforeAddress(u32 index) const
{
    const CPlugShaderPass* pass = GetPassToRender(index);
    return pass != nullptr ? pass->FirstBitmapAddress() : nullptr;
}

CPlugBitmapAddress* CPlugShader::GetRenderBeforeAt(u32 index) const
{
    CPlugShaderPass* pass = GetPassToRender(index);
    return pass != nullptr ? pass->FirstMutableBitmapAddress() : nullptr;
}

int CPlugShader::RenderBeforeEntryMatchesPackDesc(u32 index, const CSystemPackDesc& packDesc) const
{
    const CPlugBitmapAddress* address = RenderBeforeAddress(index);
    // The address is tested first, so a missing pass or address gives 0 without asking the pack.
    return address != nullptr && packDesc.ReferencesFid(address->ImageFid()) ? 1 : 0;
}

CPlugBitmapRender* CPlugShader::FindBitmapRenderByClassId(u32 classId, CPlugBitmap** outBitmap,
                                                          CPlugBitmapAddress** outAddress) const
{
    for (u32 index = 0; index < GetRenderBeforeCount(); ++index) {
        CPlugBitmapAddress* address = GetRenderBeforeAt(index);
        if (address == nullptr) {
            // A pass without addresses, bitmap or render is stepped over, so later passes can
            // still match.
            continue;
        }
        CPlugBitmap* bitmap = address->Bitmap();
        if (bitmap == nullptr) {
            continue;
        }
        CPlugBitmapRender* render = bitmap->RenderPayload();
        if (render == nullptr || !render->MwIsKindOf(classId)) {
            continue;
        }
        // Either out-parameter may be null when the caller does not need it.
        if (outBitmap != nullptr) {
            *outBitmap = bitmap;
        }
        if (outAddress != nullptr) {
            *outAddress = address;
        }
        return render;
    }
    return nullptr;
}
