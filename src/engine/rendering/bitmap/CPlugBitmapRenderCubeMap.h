/*
 * Holds the settings of a capture around a centre point and a cache of its bounds. CPlugBitmap
 * creates one when a render update is requested without a render and the bitmap is flagged as a
 * cube map.
 */
#pragma once

#include "engine/core/math/GmVec3.h"
#include "engine/rendering/bitmap/CPlugBitmapRender.h"

#include <optional>

// A six-face environment capture.
class CPlugBitmapRenderCubeMap : public CPlugBitmapRender {
public:
    static constexpr u32 MwClassId = 0x09088000u;

    CPlugBitmapRenderCubeMap();
    ~CPlugBitmapRenderCubeMap() override = default;

    // Forgets the cached capture bounds.
    void CleanRenderCache() override;
    u32 GetMwClassId() const override { return MwClassId; }
    bool MwIsKindOf(u32 classId) const override
    {
        // Tests this id first, then lets the base accept its own and its ancestors' ids.
        return classId == MwClassId || CPlugBitmapRender::MwIsKindOf(classId);
    }

    // False after construction and after a call to CleanRenderCache.
    bool HasCachedCaptureBounds() const { return cachedCaptureBounds_.has_value(); }

    u32 FaceCount() const { return faceCount_; }
    float NearPlane() const { return nearPlane_; }
    float FarPlane() const { return farPlane_; }
    const GmVec3& Center() const { return center_; }
    float UpAxis() const { return upAxis_; }
    float MinimumExposure() const { return minimumExposure_; }
    float MaximumExposure() const { return maximumExposure_; }

private:
    u32 faceCount_ = 6;
    float nearPlane_ = 0.5f;
    float farPlane_ = 1000.0f;
    GmVec3 center_;
    float upAxis_ = 1.0f;
    // Being optional, it tells bounds that are not cached apart from bounds that happen to be
    // zero.
    std::optional<GmVec3> cachedCaptureBounds_;
    float minimumExposure_ = 0.0f;
    float maximumExposure_ = 1.0f;
};
