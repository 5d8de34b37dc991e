/*
 * Turns a replay's render definition into device materials and installs them in the material. Each
 * bitmap definition with a known render class becomes a render, a bitmap, an address and a pass of
 * one shared shader, which is then the active shader of a single device material.
 * SetReplayRenderDefinition builds everything from a copy first and only then replaces the
 * members, so a rejected definition or a lack of memory leaves the material unchanged.
 */
#include "engine/rendering/material/CPlugMaterial.h"

#include "engine/rendering/bitmap/CPlugBitmap.h"
#include "engine/rendering/bitmap/CPlugBitmapRender.h"
#include "engine/rendering/bitmap/CPlugBitmapRenderCubeMap.h"
#include "engine/rendering/bitmap/CPlugBitmapRenderScene3d.h"
#include "engine/rendering/bitmap/CPlugBitmapRenderWater.h"
#include "engine/rendering/shader/CPlugBitmapAddress.h"
#include "engine/rendering/shader/CPlugShaderApply.h"
#include "engine/rendering/shader/CPlugShaderPass.h"

#include <new>
#include <optional>

namespace plug_material_replay_render_detail {

// Skipped leaves out one bitmap; Rejected refuses the entire definition.
enum class RenderKindResult { Created, Skipped, Rejected };

// The render a bitmap definition asks for.
RenderKindResult CreateRenderForClassId(u32 classId, CMwNodRef<CPlugBitmapRender>& render)
{
    switch (classId) {
    case CPlugBitmapRenderWater::MwClassId:
        render = CMwNodRef<CPlugBitmapRender>(MakeMwNod<CPlugBitmapRenderWater>());
        return RenderKindResult::Created;
    case CPlugBitmapRenderCubeMap::MwClassId:
        render = CMwNodRef<CPlugBitmapRender>(MakeMwNod<CPlugBitmapRenderCubeMap>());
        return RenderKindResult::Created;
    case CPlugBitmapRenderScene3d::MwClassId:
        render = CMwNodRef<CPlugBitmapRender>(MakeMwNod<CPlugBitmapRenderScene3d>());
        return RenderKindResult::Created;
    case CPlugBitmapRender::MwClassId:
        render = MakeMwNod<CPlugBitmapRender>();
        return RenderKindResult::Created;
    case 0:
        return RenderKindResult::Skipped;
    default:
        return RenderKindResult::Rejected;
    }
}

// The device materials the definition stands for; none when it is rejected.
std::optional<std::vector<CPlugMaterial::SDeviceMat>> BuildReplayDeviceMaterials(
    const MaterialRenderDefinition& definition)
{
    std::vector<CPlugMaterial::SDeviceMat> result;
    // An empty list is a valid result, unlike nullopt: it clears the material's device materials.
    // The device word is not checked in this case.
    if (definition.Bitmaps().empty()) {
        return result;
    }
    // Packed as device in the high 16 bits, then 8 bits of sub-device and 8 of quality: 0x00020103
    // gives device 2, sub-device 1, quality 3.
    const u32 word = definition.ShaderRenderDeviceWord();
    const u32 device = word >> 16;
    const u32 subDevice = (word >> 8) & 0xFFu;
    const u32 quality = word & 0xFFu;
    // Keeps the enum casts below within the named values. The sub-device has no limit beyond its 8
    // bits.
    if (device > PlugRenderDevice_PC3 || quality > PlugRenderQuality_VHigh) {
        return std::nullopt;
    }

    // The factory returns a node without a reference, so it is wrapped at once and released on
    // each early return.
    CMwNodRef<CPlugShaderApply> shader(static_cast<CPlugShaderApply*>(CPlugShaderApply::MwNewCPlugShaderApply()));
    shader->SetArchiveFlags(definition.ShaderFlags());
    for (const MaterialRenderBitmapDefinition& bitmapDefinition : definition.Bitmaps()) {
        CMwNodRef<CPlugBitmapRender> render;
        const RenderKindResult kind = CreateRenderForClassId(bitmapDefinition.renderClassId, render);
        if (kind == RenderKindResult::Rejected) {
            return std::nullopt;
        }
        if (kind == RenderKindResult::Skipped) {
            continue;
        }
        auto bitmap = MakeMwNod<CPlugBitmap>();
        bitmap->SetPixelUpdate(CPlugBitmap::PixelUpdate_Render, render.Get());
        auto address = MakeMwNod<CPlugBitmapAddress>();
        // Bound by hand because the pass has no shader yet: AddBitmapAddress binds only for an
        // attached pass, and attaching a pass later does not visit its addresses.
        address->CreateBitmapAddress(shader.Get(), bitmap.Get(), 0);
        auto pass = MakeMwNod<CPlugShaderPass>();
        pass->AddBitmapAddress(address.Get());
        // One pass per created render, so render-before entry i leads to the i-th render that was
        // not skipped.
        shader->AddPass(pass.Get());
    }
    // Every bitmap was skipped; the result is the same empty list as for no bitmaps.
    if (shader->GetPassToRenderCount() == 0) {
        return result;
    }
    CPlugMaterial::SDeviceMat deviceMaterial;
    deviceMaterial.renderDevice = UPlugRenderDevice{static_cast<EPlugRenderDevice>(device), subDevice,
                                                    static_cast<EPlugRenderQuality>(quality)};
    deviceMaterial.SetActiveShader(shader.Get());
    result.push_back(std::move(deviceMaterial));
    return result;
}

}  // namespace plug_material_replay_render_detail

void CPlugMaterial::SetReplayRenderDefinition(const MaterialRenderDefinition& definition)
{
    try {
        // The copy and the build may throw, so both finish before a member is written.
        MaterialRenderDefinition copy(definition);
        std::optional<std::vector<SDeviceMat>> built =
            plug_material_replay_render_detail::BuildReplayDeviceMaterials(copy);
        if (!built) {
            return;
        }
        // Nothing below allocates, so the material changes all at once.
        replayRenderDefinition_ = std::move(copy);
        // The old device materials move into the local list and are released when it goes out of
        // scope.
        deviceMaterials.swap(*built);
    } catch (const std::bad_alloc&) {
        // Out of memory: the material stays as it was.
    }
}
