#pragma once

#include "engine/resources/image/CPlugFileImg.h"

class CPlugBitmap;

// A video file: an image whose pixels a player would update. Nothing here
// plays video; the class exists for its identity and run-time type.
class CPlugFileVideo : public CPlugFileImg {
public:
    CPlugFileVideo() = default;
    ~CPlugFileVideo() override = default;

    // Makes this video the bitmap's pixel source; nothing for null.
    void AutoInitBitmap(CPlugBitmap* bitmap);
};
