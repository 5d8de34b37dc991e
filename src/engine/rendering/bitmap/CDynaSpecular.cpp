/*
 * Turns pixel rectangles of a bitmap's image into sub-map sizes and first-texel centres as
 * fractions of the image. SetRect stores only the corners, so ComputeFromRects has to run
 * afterwards to refresh the fractions; InitializeDefaultSpecular does both for a single sub-map.
 */
#include "engine/rendering/bitmap/CPlugBitmap.h"

#include "engine/resources/image/CPlugFileImg.h"

void CPlugBitmap::CDynaSpecular::SetRect(u32 index, u32 x0, u32 y0, u32 x1, u32 y1)
{
    if (index >= subMaps.size()) {
        subMaps.resize(static_cast<std::size_t>(index) + 1);
    }
    SSpecularSubMapCat& subMap = subMaps[index];
    subMap.rectX0 = x0;
    subMap.rectY0 = y0;
    subMap.rectX1 = x1;
    subMap.rectY1 = y1;
}

void CPlugBitmap::CDynaSpecular::ComputeFromRects(const CPlugBitmap* bitmap)
{
    if (bitmap == nullptr || bitmap->Image() == nullptr) {
        return;
    }
    const float width = static_cast<float>(bitmap->Image()->Width());
    const float height = static_cast<float>(bitmap->Image()->Height());
    // A zero size would make the divisions below give infinity or NaN.
    if (!(width > 0.0f) || !(height > 0.0f)) {
        return;
    }
    for (SSpecularSubMapCat& subMap : subMaps) {
        // The stored extent is one texel short of the rectangle's.
        const u32 extentX = subMap.rectX1 > subMap.rectX0 ? subMap.rectX1 - subMap.rectX0 - 1 : 0;
        // The comparison keeps an empty or reversed rectangle at 0 instead of wrapping. Corners 0
        // and 256 give 255, which on a 256-texel image is stored as 0.99609375.
        const u32 extentY = subMap.rectY1 > subMap.rectY0 ? subMap.rectY1 - subMap.rectY0 - 1 : 0;
        subMap.normalizedWidth = static_cast<float>(extentX) / width;
        subMap.normalizedHeight = static_cast<float>(extentY) / height;
        // The half texel moves from the edge of the first texel to its centre: rectX0 of 0 on a
        // 256-wide image gives 0.001953125.
        subMap.normalizedX0Center = (static_cast<float>(subMap.rectX0) + 0.5f) / width;
        subMap.normalizedY0Center = (static_cast<float>(subMap.rectY0) + 0.5f) / height;
    }
}

void CPlugBitmap::CDynaSpecular::InitializeDefaultSpecular(const CPlugBitmap& bitmap)
{
    const CPlugFileImg* image = bitmap.Image();
    if (image == nullptr) {
        return;
    }
    // Replaces all earlier sub-maps, so their specular scales and shininess return to the defaults
    // as well.
    subMaps.assign(1, SSpecularSubMapCat{});
    SetRect(0, 0, 0, image->Width(), image->Height());
    ComputeFromRects(&bitmap);
}
