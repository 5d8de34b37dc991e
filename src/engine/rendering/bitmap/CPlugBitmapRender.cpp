#include "engine/rendering/bitmap/CPlugBitmapRender.h"

namespace detail_bitmap_render {

constexpr u32 PlugClassId = 0x0902B000u;
constexpr u32 MwNodClassId = 0x01001000u;

}  // namespace detail_bitmap_render

CPlugBitmapRender::CPlugBitmapRender()
{
    primaryFilter_.SetDefaultValues();
    secondaryFilter_.SetDefaultValues();
}

void CPlugBitmapRender::CleanRenderCache() {}

u32 CPlugBitmapRender::GetMwClassId() const
{
    return MwClassId;
}

bool CPlugBitmapRender::MwIsKindOf(u32 classId) const
{
    return classId == MwClassId || classId == detail_bitmap_render::PlugClassId ||
           classId == detail_bitmap_render::MwNodClassId;
}
