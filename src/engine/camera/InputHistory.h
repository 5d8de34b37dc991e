#pragma once

#include "engine/core/Types.h"
#include "vantorel/camera/RaceCameraValues.h"

namespace vantorel::camera::detail {

enum class CameraState : u32 {
    Ground = 0,
    Burning = 1,
    Airborne = 2,
};

// The steering and flight memory of a controller between frames.
struct InputHistory {
    bool steering = false;
    u32 steeringStartMs = 0;
    u32 steeringEndMs = 0;
    // Summed frame times while steering; forgotten after a pause.
    u32 steeringDurationMs = 0;
    // The last steering value seen while steering.
    float steeringSign = 0.0f;
    bool airborneCandidate = false;
    u32 airborneCandidateStartMs = 0;
    u32 burningStartMs = 0;

    void Reset() { *this = InputHistory{}; }

    void UpdateSteering(const RaceCameraVehicleState& vehicle, u32 dtMs, u32 inactiveResetMs);
    // Airborne once every wheel has been unsupported for longer than the
    // validation time (the caller says which wheel flags count); else
    // Burning while the car burns; else Ground.
    CameraState UpdateState(const RaceCameraVehicleState& vehicle, CameraState previous, bool allWheelsUnsupported,
                            u32 airborneValidationMs);
};

}  // namespace vantorel::camera::detail
