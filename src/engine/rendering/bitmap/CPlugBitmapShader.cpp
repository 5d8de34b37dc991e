/*
 * Stores the shader and swap bitmap of a shader-driven pixel update. A swap bitmap must match the
 * size of the owner's image when both images are known.
 */
#include "engine/rendering/bitmap/CPlugBitmapShader.h"

#include "engine/rendering/bitmap/CPlugBitmap.h"
#include "engine/rendering/shader/CPlugShader.h"
#include "engine/resources/image/CPlugFileImg.h"

CPlugBitmapShader::CPlugBitmapShader() = default;
CPlugBitmapShader::~CPlugBitmapShader() = default;

void CPlugBitmapShader::SetShader(CPlugShader* shader)
{
    shader_.MwSetNod(shader);
}

int CPlugBitmapShader::SetBitmapToSwap(CPlugBitmap* bitmap)
{
    // If the bitmap, the owner or either image is missing, the size check is skipped and the
    // bitmap accepted. Sizes are compared only during this call, not when an image changes later.
    if (bitmap != nullptr && bitmapOwner_ != nullptr) {
        const CPlugFileImg* swapImage = bitmap->Image();
        const CPlugFileImg* ownerImage = bitmapOwner_->Image();
        if (swapImage != nullptr && ownerImage != nullptr &&
            (swapImage->Width() != ownerImage->Width() || swapImage->Height() != ownerImage->Height())) {
            return 0;
        }
    }
    bitmapToSwap_.MwSetNod(bitmap);
    return 1;
}
