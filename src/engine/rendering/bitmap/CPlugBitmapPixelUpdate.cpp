/*
 * Installs, replaces and reads the bitmap's pixel update. SetPixelUpdate drops the old state and
 * has InstallPixelUpdatePayload build one whose payload matches the new kind. BindVideo takes the
 * same path with the dirty kind, then fills in the video pointer.
 */
#include "engine/rendering/bitmap/CPlugBitmap.h"

#include "engine/rendering/bitmap/CPlugBitmapRender.h"
#include "engine/rendering/bitmap/CPlugBitmapRenderCubeMap.h"
#include "engine/rendering/bitmap/CPlugBitmapRenderWater.h"
#include "engine/rendering/bitmap/CPlugBitmapShader.h"

CPlugBitmap::EPixelUpdate CPlugBitmap::PixelUpdateKind() const
{
    return pixelUpdate_ ? pixelUpdate_->kind : PixelUpdate_None;
}

CPlugBitmapRender* CPlugBitmap::RenderPayload() const
{
    if (!pixelUpdate_ || pixelUpdate_->kind != PixelUpdate_Render) {
        return nullptr;
    }
    const auto* render = std::get_if<CMwNodRef<CPlugBitmapRender>>(&pixelUpdate_->payload);
    return render != nullptr ? render->Get() : nullptr;
}

CPlugBitmap::SPixelDirty* CPlugBitmap::PixelDirtyPayload()
{
    if (!pixelUpdate_ || pixelUpdate_->kind != PixelUpdate_Dirty) {
        return nullptr;
    }
    return std::get_if<SPixelDirty>(&pixelUpdate_->payload);
}

void CPlugBitmap::SetPixelUpdate(EPixelUpdate kind, CPlugBitmapRender* render)
{
    const EPixelUpdate old = PixelUpdateKind();
    // A render update counts as unchanged only if the same render is passed. Null for an installed
    // render therefore replaces it with a fresh default.
    if (kind == old && (kind != PixelUpdate_Render || render == RenderPayload())) {
        return;
    }
    // Cleared first, because kinds without a payload install nothing and must not leave the old
    // state behind.
    pixelUpdate_.reset();
    InstallPixelUpdatePayload(kind, render);
    if (kind != PixelUpdate_None) {
        renderTexelReuse_ = false;
    }
    // Exchanging one render for another keeps the kind, so it does not raise dirty_.
    if (kind != old) {
        dirty_ = true;
    }
}

void CPlugBitmap::InstallPixelUpdatePayload(EPixelUpdate kind, CPlugBitmapRender* render)
{
    auto state = std::make_unique<PixelUpdateState>();
    state->kind = kind;
    switch (kind) {
    case PixelUpdate_Copy:
        state->payload.emplace<SPixelCopy>();
        break;
    case PixelUpdate_Blend:
        state->payload.emplace<SPixelBlend>();
        break;
    case PixelUpdate_Dirty:
        state->payload.emplace<SPixelDirty>();
        break;
    case PixelUpdate_Render: {
        CMwNodRef<CPlugBitmapRender> payload(render);
        if (!payload) {
            if (cubeRenderTarget_) {
                payload = CMwNodRef<CPlugBitmapRender>(MakeMwNod<CPlugBitmapRenderCubeMap>());
            } else {
                payload = CMwNodRef<CPlugBitmapRender>(MakeMwNod<CPlugBitmapRenderWater>());
            }
        }
        state->payload = std::move(payload);
        break;
    }
    case PixelUpdate_Shader: {
        auto shader = MakeMwNod<CPlugBitmapShader>();
        // The shader uses its owner to compare image sizes when a swap bitmap is set.
        shader->SetBitmapOwner(this);
        state->payload = std::move(shader);
        break;
    }
    case PixelUpdate_Specular: {
        // Specular sub-maps are read from the pixels, so they must stay.
        deleteImagePixels_ = false;
        auto& specular = state->payload.emplace<CDynaSpecular>();
        // Without an image there is no size to normalise by, so the sub-map list starts empty.
        if (image_) {
            specular.InitializeDefaultSpecular(*this);
        }
        break;
    }
    case PixelUpdate_None:
    case PixelUpdate_Unused:
    default:
        // The local state is discarded and pixelUpdate_ stays null, as SetPixelUpdate left it.
        return;
    }
    // Stored only once the payload is complete, so a half-built state is never visible through
    // pixelUpdate_.
    pixelUpdate_ = std::move(state);
}

void CPlugBitmap::BindVideo(CPlugFileVideo& video)
{
    InstallVideoPixelUpdate(video);
    SetWantedColorDepth(EColorDepth_High);
}

void CPlugBitmap::InstallVideoPixelUpdate(CPlugFileVideo& video)
{
    // If a dirty update is already installed, this returns early and keeps its payload; only the
    // video pointer is replaced below.
    SetPixelUpdate(PixelUpdate_Dirty, nullptr);
    if (SPixelDirty* dirty = PixelDirtyPayload()) {
        dirty->InstallVideoCallback(video);
    }
}
