#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/binary32/PortableElementaryFunctions.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/GmScalar.h"
#include "simulation/gpu_kernels/TuningCurves.h"
#include "simulation/gpu_kernels/VehicleConstants.h"
#include "simulation/gpu_kernels/VehicleForceApplication.h"
#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"
#include "simulation/gpu_layouts/CudaVehicleStateRecords.h"

// Air control: for a while after the car last touched something its body
// keeps the yaw rate it had, unless the driver steers against it hard
// enough; in the air a damping torque grows with the square of the spin.
// Over the candidate's vehicle record and body.
namespace vantorel::simulation::gpu_kernels {

namespace vehicle_air_control_detail {

using namespace vehicle_constants;

}  // namespace vehicle_air_control_detail

VANTOREL_HOST_DEVICE inline void SetVehicleAngularSpeed(CudaDynamicBodyState& body, const GmVec3& localSpeed)
{
    body.current.angularSpeed = GmMath::TransformDirection(body.current.rotation, localSpeed);
}

// angularSpeed is the body's in the car's frame at the start of the force
// computation; resetMemory says a touching wheel kills the side speed.
VANTOREL_SHARED_DEVICE_BODY VANTOREL_HOST_DEVICE inline void ComputeAirControl(CudaVehicleState& car, CudaDynamicBodyState& body,
                                                   const CudaVehicleTuning& tuning, const CudaTuningCurveKey* keys,
                                                   const GmVec3& angularSpeed, u32 tick, bool groundContact,
                                                   bool resetMemory)
{
    namespace d = vehicle_air_control_detail;
    const bool slipModel =
        tuning.handlingModel == d::SlipResponseHandlingModel || tuning.handlingModel == d::GearedDriveHandlingModel;
    if (slipModel && car.controls.noGroundFrictionGuard) {
        return;
    }
    const ReplayVehicleTuningBodyAirResponse& air = tuning.bodyAirResponse;
    scene_vehicle_car::SAirControl& memory = car.airControl;
    GmVec3 torque = angularSpeed.Negated();
    if (resetMemory) {
        memory.memoryTick = tick;
    }
    if (resetMemory || memory.refreshMemory) {
        memory.memoryAngular = angularSpeed;
    } else if (tick - memory.memoryTick < air.airControlMemoryTickWindow) {
        const float steering = car.controls.steeringControl;
        const bool steersRight = steering > d::ScalarEpsilon;
        const bool steersLeft = steering < -d::ScalarEpsilon;
        GmVec3 target = angularSpeed;
        bool strong = false;
        if ((steersRight && memory.memoryAngular.y < 0.0f) || (steersLeft && memory.memoryAngular.y > 0.0f)) {
            // Steering against the remembered yaw takes over only past the threshold.
            if (GmMath::Abs(angularSpeed.y) > air.airControlYSwitchThreshold) {
                strong = true;
                memory.memoryAngular.y = angularSpeed.y;
            }
        } else {
            strong = (steersRight && memory.memoryAngular.y > 0.0f) || (steersLeft && memory.memoryAngular.y < 0.0f);
            memory.memoryAngular.y = angularSpeed.y;
        }
        target.y = memory.memoryAngular.y;
        if (slipModel) {
            const bool braking = car.controls.lowSpeedGateB > d::ScalarEpsilon;
            memory.memoryAngular.x = braking && memory.memoryAngular.x > 0.0f ? 0.0f : angularSpeed.x;
            target.x = memory.memoryAngular.x;
        }
        if (strong) {
            torque = GmMath::Scale(torque, d::AirStrongDampingScale);
        }
        if (!groundContact) {
            u32 key = 0;
            torque.z = torque.z * CurveValueOrArgument(CurveOf(tuning, keys, CudaTuningCurveId::AirControlZScale),
                                                       GmMath::Abs(angularSpeed.z), key);
        }
        SetVehicleAngularSpeed(body, target);
    }

    if (groundContact) {
        return;
    }
    const float length = binary32_portable::Sqrt(torque.z * torque.z + (torque.x * torque.x + torque.y * torque.y));
    if (length >= d::ScalarEpsilon) {
        const GmVec3 unit = GmMath::Scale(torque, 1.0f / length);
        const float magnitude = (air.airTorqueQuadraticCoef * length) * length + length * air.airTorqueLinearCoef;
        AddVehicleTorque(body, GmMath::Scale(unit, magnitude));
    }
}

}  // namespace vantorel::simulation::gpu_kernels
