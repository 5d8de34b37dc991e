#include "engine/resources/image/CPlugFileVideo.h"

#include "engine/rendering/bitmap/CPlugBitmap.h"

void CPlugFileVideo::AutoInitBitmap(CPlugBitmap* bitmap)
{
    if (bitmap == nullptr) {
        return;
    }
    bitmap->InstallVideoPixelUpdate(*this);
    bitmap->SetWantedColorDepth(CPlugBitmap::EColorDepth_High);
    // Playback on bitmap->DefaultVideoTimer() from frame 0 would start here;
    // nothing plays video in this library.
    if (IsInSystemMemory() == 0) {
        ReGenerate();
    }
}
