#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/vehicle/SceneVehicleMath.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

#include <cmath>

// Air control: for a while after the car last touched something its body
// keeps the yaw rate it had, unless the driver steers with it hard enough;
// in the air a damping torque grows with the square of the spin.

namespace dynamics = SceneVehicleCarDynamics;

namespace scene_vehicle_car_air_control_detail {

constexpr float StrongDampingScale = 3.0f;

}  // namespace scene_vehicle_car_air_control_detail

void CSceneVehicleCar::ComputeAirControl(const GmVec3& angularSpeed, u32 tick, int isGroundContact, int resetMemory)
{
    const CSceneVehicleCarTuning& tuning = GetVehicleTuning();
    const bool slipModel = tuning.handlingModel == CSceneVehicleCarHandlingModel_SlipResponse
                           || tuning.handlingModel == CSceneVehicleCarHandlingModel_GearedDrive;
    if (slipModel && controls_.noGroundFrictionGuard) {
        return;
    }
    const CSceneVehicleCarTuningBodyAirResponse& air = tuning.bodyAirResponse;
    SAirControl& memory = airControl_;
    GmVec3 torque = angularSpeed.Negated();
    if (resetMemory != 0) {
        memory.memoryTick = tick;
    }
    if (resetMemory != 0 || memory.refreshMemory) {
        memory.memoryAngular = angularSpeed;
    } else if (tick - memory.memoryTick < air.airControlMemoryTickWindow) {
        const float steering = controls_.steeringControl;
        const bool steersRight = steering > dynamics::ScalarEpsilon;
        const bool steersLeft = steering < -dynamics::ScalarEpsilon;
        GmVec3 target = angularSpeed;
        bool strong = false;
        if ((steersRight && memory.memoryAngular.y < 0.0f) || (steersLeft && memory.memoryAngular.y > 0.0f)) {
            // Steering against the remembered yaw takes over only past the threshold.
            if (std::fabs(angularSpeed.y) > air.airControlYSwitchThreshold) {
                strong = true;
                memory.memoryAngular.y = angularSpeed.y;
            }
        } else {
            strong = (steersRight && memory.memoryAngular.y > 0.0f) || (steersLeft && memory.memoryAngular.y < 0.0f);
            memory.memoryAngular.y = angularSpeed.y;
        }
        target.y = memory.memoryAngular.y;
        if (slipModel) {
            const bool braking = controls_.lowSpeedGateB > dynamics::ScalarEpsilon;
            memory.memoryAngular.x = braking && memory.memoryAngular.x > 0.0f ? 0.0f : angularSpeed.x;
            target.x = memory.memoryAngular.x;
        }
        if (strong) {
            torque = SceneVehicleMath::Scale(torque, scene_vehicle_car_air_control_detail::StrongDampingScale);
        }
        if (isGroundContact == 0) {
            const float spin = std::fabs(angularSpeed.z);
            u32 keyIndex = 0;
            torque.z = torque.z * air.airControlZScaleCurve.ValueOrArgumentAt(spin, keyIndex);
        }
        SetVehicleAngularSpeed(target);
    }

    if (isGroundContact != 0) {
        return;
    }
    const float length = CIsqrt(torque.z * torque.z + (torque.x * torque.x + torque.y * torque.y));
    if (length >= dynamics::ScalarEpsilon) {
        const GmVec3 unit = SceneVehicleMath::Scale(torque, 1.0f / length);
        const float magnitude = (air.airTorqueQuadraticCoef * length) * length + length * air.airTorqueLinearCoef;
        AddVehicleTorque(SceneVehicleMath::Scale(unit, magnitude));
    }
}
