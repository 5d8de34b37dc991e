/*
 * Gives a new water render an identity camera transform and its default frustum.
 */
#include "engine/rendering/bitmap/CPlugBitmapRenderWater.h"

CPlugBitmapRenderWater::CPlugBitmapRenderWater()
{
    cameraTransform_.SetIdentity();
    frustum_.SetFovY(60.0f, 1.0f, 0.5f, 1000.0f);
}
