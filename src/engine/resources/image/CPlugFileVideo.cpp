/*
 * Binds a video to a bitmap first, then calls ReGenerate if the video holds no pixels.
 */
#include "engine/resources/image/CPlugFileVideo.h"

void CPlugFileVideo::AutoInitBitmap(CPlugFileVideoTarget* bitmap)
{
    if (bitmap == nullptr) {
        return;
    }
    bitmap->BindVideo(*this);
    if (IsInSystemMemory() == 0) {
        ReGenerate();
    }
}
