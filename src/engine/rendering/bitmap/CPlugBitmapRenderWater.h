/*
 * Holds the settings of a water reflection. CPlugBitmap creates one when a render update is
 * requested without a render and the bitmap is not flagged as a cube map. The class offers getters
 * only, so values stay as construction set them.
 */
#pragma once

#include "engine/core/math/GmIso4.h"
#include "engine/rendering/bitmap/CPlugBitmapRender.h"
#include "engine/rendering/bitmap/GmFrustum.h"

// The reflection render of a water surface.
class CPlugBitmapRenderWater : public CPlugBitmapRender {
public:
    static constexpr u32 MwClassId = 0x09087000u;

    // Needed because the camera transform and the frustum are set up by calls; the other members
    // here have initialisers.
    CPlugBitmapRenderWater();
    ~CPlugBitmapRenderWater() override = default;

    u32 GetMwClassId() const override { return MwClassId; }
    bool MwIsKindOf(u32 classId) const override
    {
        // The base call keeps queries for the general render id true for a water render.
        return classId == MwClassId || CPlugBitmapRender::MwIsKindOf(classId);
    }

    const GmIso4& CameraTransform() const { return cameraTransform_; }
    float MinimumHeight() const { return minimumHeight_; }
    float WaveStep() const { return waveStep_; }
    float HeightOffset() const { return heightOffset_; }
    float NormalScaleX() const { return normalScaleX_; }
    float NormalScaleY() const { return normalScaleY_; }
    float FoamScale() const { return foamScale_; }
    float DepthScale() const { return depthScale_; }
    const GmFrustum& Frustum() const { return frustum_; }

private:
    GmIso4 cameraTransform_;
    float minimumHeight_ = 0.0f;
    float waveStep_ = 0.05f;
    float heightOffset_ = 0.0f;
    float normalScaleX_ = 1.0f;
    float normalScaleY_ = 1.0f;
    float foamScale_ = 0.1f;
    float depthScale_ = 2.0f;
    GmFrustum frustum_;
};
