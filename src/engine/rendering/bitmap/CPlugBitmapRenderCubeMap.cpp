/*
 * Starts the cube map render without cached bounds and drops them on request.
 */
#include "engine/rendering/bitmap/CPlugBitmapRenderCubeMap.h"

CPlugBitmapRenderCubeMap::CPlugBitmapRenderCubeMap()
{
    // The qualified name makes plain that this class's version runs, as virtual calls in a
    // constructor do not reach derived overrides.
    CPlugBitmapRenderCubeMap::CleanRenderCache();
}

void CPlugBitmapRenderCubeMap::CleanRenderCache()
{
    cachedCaptureBounds_.reset();
}
