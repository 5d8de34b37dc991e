#include "engine/rendering/bitmap/GmFrustum.h"

#include "engine/core/binary32/ElementaryFunctions.h"

#include <bit>

void GmFrustum::SetFovY(float fovY, float ratioXY, float nearZ, float farZ)
{
    // The engine's degree-to-radian factor, not the nearest float to pi/180.
    constexpr float degreesToRadians = std::bit_cast<float>(0x3C8EFA35u);
    const float halfAngle = fovY * degreesToRadians * 0.5f;
    verticalSlope_ = CItan(halfAngle);
    horizontalSlope_ = verticalSlope_ * ratioXY;
    nearDistance_ = nearZ;
    farDistance_ = farZ;
}
