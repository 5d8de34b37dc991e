/*
 * Binds a bitmap to a shader and a coordinate set, and finds the fid behind its image.
 */
#include "engine/rendering/shader/CPlugBitmapAddress.h"

#include "engine/rendering/bitmap/CPlugBitmap.h"
#include "engine/resources/image/CPlugFileImg.h"

CPlugBitmapAddress::CPlugBitmapAddress() = default;
CPlugBitmapAddress::~CPlugBitmapAddress() = default;

void CPlugBitmapAddress::CreateBitmapAddress(CPlugShader* shader, CPlugBitmap* bitmap, u32 textureCoordinateSet)
{
    // Also used to rebind an existing address; the bump environment scale is kept.
    shader_ = shader;
    bitmap_.MwSetNod(bitmap);
    textureCoordinateSet_ = textureCoordinateSet;
}

CSystemFid* CPlugBitmapAddress::ImageFid() const
{
    if (!bitmap_ || bitmap_->Image() == nullptr) {
        return nullptr;
    }
    return bitmap_->Image()->Fid();
}
