#pragma once

#include "engine/resources/image/CPlugFileImg.h"
#include "engine/resources/image/CPlugFileVideoTarget.h"

// A video file: an image whose pixels a player would update. Nothing here
// plays video; the class exists for its identity and run-time type.
class CPlugFileVideo : public CPlugFileImg {
public:
    CPlugFileVideo() = default;
    ~CPlugFileVideo() override = default;

    // Makes this video the bitmap's pixel source; nothing for null.
    void AutoInitBitmap(CPlugFileVideoTarget* bitmap);
};
