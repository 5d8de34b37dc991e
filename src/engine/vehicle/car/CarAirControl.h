#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/GmScalar.h"
#include "engine/core/math/GmVec3.h"
#include "engine/vehicle/car/CSceneVehicleCarRecords.h"
#include "engine/vehicle/car/CarScalarRules.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuningModes.h"

// Air control: for a while after the car last touched something its body
// keeps the yaw rate it had, unless the driver steers against it hard
// enough; in the air a damping torque grows with the square of the spin.
namespace scene_vehicle_car {

inline constexpr float AirStrongDampingScale = 3.0f;

// angularSpeed is the body's in the car's frame at the start of the force
// computation; resetMemory says a touching wheel kills the side speed.
// body sets the body's angular speed and adds a torque, both in the car's
// frame (SetAngularSpeed, AddTorque); zScale(spin) is the value or argument
// of the tuning's z scale curve at the spin. air is the tuning's body and
// air response, in whichever of its records the caller holds.
template <typename AirResponse, typename ZScale, typename Body>
VANTOREL_HOST_DEVICE void ComputeAirControl(SAirControl& memory, const SControls& controls, u32 handlingModel,
                                            const AirResponse& air, const ZScale& zScale, Body& body,
                                            const GmVec3& angularSpeed, u32 tick, bool groundContact,
                                            bool resetMemory)
{
    const bool slipModel = handlingModel == CSceneVehicleCarHandlingModel_SlipResponse
                           || handlingModel == CSceneVehicleCarHandlingModel_GearedDrive;
    if (slipModel && controls.noGroundFrictionGuard) {
        return;
    }
    GmVec3 torque = angularSpeed.Negated();
    if (resetMemory) {
        memory.memoryTick = tick;
    }
    if (resetMemory || memory.refreshMemory) {
        memory.memoryAngular = angularSpeed;
    } else if (tick - memory.memoryTick < air.airControlMemoryTickWindow) {
        const float steering = controls.steeringControl;
        const bool steersRight = steering > ScalarEpsilon;
        const bool steersLeft = steering < -ScalarEpsilon;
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
            const bool braking = controls.lowSpeedGateB > ScalarEpsilon;
            memory.memoryAngular.x = braking && memory.memoryAngular.x > 0.0f ? 0.0f : angularSpeed.x;
            target.x = memory.memoryAngular.x;
        }
        if (strong) {
            torque = GmMath::Scale(torque, AirStrongDampingScale);
        }
        if (!groundContact) {
            torque.z = torque.z * zScale(GmMath::Abs(angularSpeed.z));
        }
        body.SetAngularSpeed(target);
    }

    if (groundContact) {
        return;
    }
    const float length = GmMath::Sqrt(torque.z * torque.z + (torque.x * torque.x + torque.y * torque.y));
    if (length >= ScalarEpsilon) {
        const GmVec3 unit = GmMath::Scale(torque, 1.0f / length);
        const float magnitude = (air.airTorqueQuadraticCoef * length) * length + length * air.airTorqueLinearCoef;
        body.AddTorque(GmMath::Scale(unit, magnitude));
    }
}

}  // namespace scene_vehicle_car
