#pragma once

class CPlugFileVideo;

// What a video needs of the bitmap whose image it becomes; the render data's
// bitmaps implement it, so this layer never names them.
class CPlugFileVideoTarget {
public:
    // Makes the video the pixel source and asks for its colour depth.
    virtual void BindVideo(CPlugFileVideo& video) = 0;

protected:
    ~CPlugFileVideoTarget() = default;
};
