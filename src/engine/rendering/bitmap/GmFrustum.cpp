#include "engine/rendering/bitmap/GmFrustum.h"

#include <bit>
#include <cmath>

void GmFrustum::SetFovY(float fovY, float ratioXY, float nearZ, float farZ)
{
    // The engine's degree-to-radian factor, not the nearest float to pi/180.
    constexpr float degreesToRadians = std::bit_cast<float>(0x3C8EFA35u);
    const float halfAngle = fovY * degreesToRadians * 0.5f;
    verticalSlope_ = std::tan(halfAngle);
    horizontalSlope_ = verticalSlope_ * ratioXY;
    nearDistance_ = nearZ;
    farDistance_ = farZ;
}
