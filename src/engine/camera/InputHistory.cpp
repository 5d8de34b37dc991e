/*
 * Keeps the timing behind the camera's reactions to input: steering time is summed across frames,
 * and flight and burning are judged from stored start times. The caller passes the last state back
 * in, which is how the start of burning is noticed.
 */
#include "engine/camera/InputHistory.h"

#include "engine/camera/ControllerFrame.h"

namespace vantorel::camera::detail {

void InputHistory::UpdateSteering(const RaceCameraVehicleState& vehicle, u32 dtMs, u32 inactiveResetMs)
{
    const u32 now = vehicle.timeMs;
    if (IsSteering(vehicle.steering)) {
        if (!steering) {
            steering = true;
            steeringStartMs = now;
        }
        steeringDurationMs += dtMs;
        steeringSign = vehicle.steering;
        return;
    }
    if (steering) {
        steering = false;
        steeringEndMs = now;
    }
    // The first test stops the unsigned subtraction from wrapping if time runs backwards. With a
    // limit of 500 and an end at 1000, the sum survives 1500 and is cleared at 1501.
    if (now >= steeringEndMs && now - steeringEndMs > inactiveResetMs) {
        steeringDurationMs = 0;
    }
}

CameraState InputHistory::UpdateState(const RaceCameraVehicleState& vehicle, CameraState previous,
                                      bool allWheelsUnsupported, u32 airborneValidationMs)
{
    const u32 now = vehicle.timeMs;
    if (vehicle.isVehicleCar && allWheelsUnsupported) {
        if (!airborneCandidate) {
            airborneCandidate = true;
            airborneCandidateStartMs = now;
        }
    } else {
        airborneCandidate = false;
    }
    if (airborneCandidate && now >= airborneCandidateStartMs && now - airborneCandidateStartMs > airborneValidationMs) {
        return CameraState::Airborne;
    }
    if (vehicle.burning) {
        // Coming back from Airborne also restarts the burning time.
        if (previous != CameraState::Burning) {
            burningStartMs = now;
        }
        return CameraState::Burning;
    }
    return CameraState::Ground;
}

}  // namespace vantorel::camera::detail
