#pragma once

// A view frustum given by its slopes and its depth range.
class GmFrustum {
public:
    GmFrustum() = default;

    // fovY in degrees; single-precision throughout.
    void SetFovY(float fovY, float ratioXY, float nearZ, float farZ);

    float HorizontalSlope() const { return horizontalSlope_; }
    float VerticalSlope() const { return verticalSlope_; }
    float NearDistance() const { return nearDistance_; }
    float FarDistance() const { return farDistance_; }

private:
    float horizontalSlope_ = 0.0f;
    float verticalSlope_ = 0.0f;
    float nearDistance_ = 0.0f;
    float farDistance_ = 0.0f;
};
