/*
 * Files an image by its runtime type into one of two slots and empties the other; null goes the
 * still-image way, which leaves both empty.
 */
#include "engine/sound/CPlugSound.h"

#include "engine/resources/image/CPlugFileVideo.h"

void CPlugSoundVideo::SetImage(CPlugFileImg* image)
{
    if (dynamic_cast<CPlugFileVideo*>(image) != nullptr) {
        videoFileImage_.MwSetNod(image);
        stillImage_.Clear();
    } else {
        videoFileImage_.Clear();
        stillImage_.MwSetNod(image);
    }
}
