/*
 * Gives both visibility filters their defaults and answers class queries for the base render.
 */
#include "engine/rendering/bitmap/CPlugBitmapRender.h"

namespace plug_bitmap_render_detail {

constexpr u32 PlugClassId = 0x0902B000u;
constexpr u32 MwNodClassId = 0x01001000u;

}  // namespace plug_bitmap_render_detail

CPlugBitmapRender::CPlugBitmapRender()
{
    primaryFilter_.SetDefaultValues();
    secondaryFilter_.SetDefaultValues();
}

// Nothing is cached at this level; the cube map render overrides this.
void CPlugBitmapRender::CleanRenderCache() {}

u32 CPlugBitmapRender::GetMwClassId() const
{
    return MwClassId;
}

bool CPlugBitmapRender::MwIsKindOf(u32 classId) const
{
    // Derived classes test their own id and then end up here for the ancestors' ids.
    return classId == MwClassId || classId == plug_bitmap_render_detail::PlugClassId ||
           classId == plug_bitmap_render_detail::MwNodClassId;
}
