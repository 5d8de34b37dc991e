#pragma once

#include "engine/camera/Controller.h"
#include "engine/camera/RaceCameraConfig.h"
#include "engine/core/Types.h"

namespace vantorel::camera::detail {

// The chase camera of the Race profile: it keeps its world position, and
// each frame pulls it back into a band of distances behind the car at a fixed
// height and, at speed, into a cone behind the car. No collision test.
class RaceController final : public TargetController {
public:
    explicit RaceController(const RaceConfig& config);

    RaceCameraProfile Profile() const noexcept override { return RaceCameraProfile::Race; }
    void Reset(const RaceCameraVehicleState& vehicle) override;

private:
    void UpdateCamera(const RaceCameraVehicleState& vehicle, const SegmentCollisionQuery& collision) override;
    // How far from straight behind the camera may be, in units of pi.
    float ConeAlignment(float signedSpeed) const;

    u32 targetId_ = 0xFFFFFFFFu;
    RaceConfig config_;
};

}  // namespace vantorel::camera::detail
