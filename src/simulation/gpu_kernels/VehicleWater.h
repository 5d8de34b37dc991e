#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/binary32/PortableElementaryFunctions.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmMath.h"
#include "simulation/gpu_kernels/TuningCurves.h"
#include "simulation/gpu_kernels/VehicleForceApplication.h"
#include "simulation/gpu_kernels/WaterZone.h"
#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"
#include "simulation/gpu_layouts/CudaVehicleStateRecords.h"

// Water for the slip-response and geared-drive handlings: the car's water
// box against the zone's water. A fall into water splashes instead of
// floating for that step; in water the body is lifted, dragged and damped.
namespace vantorel::simulation::gpu_kernels {

namespace vehicle_water_detail {

// The water must reach this far up the box before the car floats.
inline constexpr float FloatDepth = 0.5f;
// Deeper than this the car is in the water rather than falling into it.
inline constexpr float SplashDepthLimit = 0.9f;
inline constexpr float FallingSpeed = -1.0e-5f;
inline constexpr float DragSpeedMin = 1.0e-5f;

}  // namespace vehicle_water_detail

// The splash event counted and its speed kept for presentation; the
// candidate's car is never a zombie, whose splash would not count.
VANTOREL_HOST_DEVICE inline void RecordWaterSplash(CudaVehicleState& car, const GmVec3& speed)
{
    ++car.vehicleEvents[CSceneVehicle::EVehicleEvent_WaterSplash].value;
    car.water.splashLocalSpeed = speed;
    car.water.splashPending = true;
}

// The impulse of a fall into water: the splash curves at curveInput, read
// one after the other from the first key, against the speed w.
VANTOREL_HOST_DEVICE inline void ApplyWaterSplashImpulse(CudaVehicleState& car, CudaDynamicBodyState& body,
                                                         const CudaVehicleTuning& tuning,
                                                         const CudaTuningCurveKey* keys, const GmIso4& iso,
                                                         const GmVec3& w, float curveInput)
{
    u32 key = 0;
    const float vertical =
        CurveValueOrArgument(CurveOf(tuning, keys, CudaTuningCurveId::SplashVerticalImpulse), curveInput, key);
    const float horizontal =
        CurveValueOrArgument(CurveOf(tuning, keys, CudaTuningCurveId::SplashHorizontalImpulse), curveInput, key);
    GmVec3 impulse{-horizontal * w.x, -vertical * w.y, -horizontal * w.z};
    impulse.MultTranspose(iso.rotation);
    RecordWaterSplash(car, w);
    AddVehicleImpulse(car, body, impulse);
}

// The water's forces of one force computation; forceToSubtract is the
// body's force before the car's, taken off so that the water carries the
// car instead. True when the car floats this step (a splash does not).
VANTOREL_SHARED_DEVICE_BODY VANTOREL_HOST_DEVICE inline bool ApplyWaterForces(CudaVehicleState& car, CudaDynamicBodyState& body,
                                                  const CudaVehicleTuning& tuning, const CudaTuningCurveKey* keys,
                                                  const WaterZone& zone, const GmVec3& forceToSubtract)
{
    namespace d = vehicle_water_detail;
    const GmIso4 iso = BodyPose(body);
    GmBoxAligned worldBox;
    worldBox.SetMult(car.water.boxLocal, iso);
    const GmVec2 sample{worldBox.center.x, worldBox.center.z};
    const float h = GmMath::Abs(worldBox.halfExtents.y);
    const float lower = worldBox.center.y - h;
    const float upper = worldBox.center.y + h;
    if (!WaterAcceptsRegion(zone, sample, lower, upper)) {
        return false;
    }
    const float depth = zone.surfaceHeight - lower;
    if (!(depth > d::FloatDepth)) {
        return false;
    }

    const ReplayVehicleTuningWater& settings = tuning.water;
    const GmVec3 v = GmMath::TransformDirectionTranspose(body.current.rotation, body.current.linearSpeed);
    GmVec3 w;
    w.SetMult(v, iso.rotation);

    if (!car.airControl.refreshMemory && depth < d::SplashDepthLimit && zone.surfaceHeight - upper < 0.0f &&
        w.y < d::FallingSpeed) {
        const float horizontalSquared = w.x * w.x + w.z * w.z;
        const float horizontalThreshold = settings.splashHorizontalSpeedThreshold;
        const float totalThreshold = settings.splashTotalSpeedThreshold;
        if (horizontalSquared > horizontalThreshold * horizontalThreshold) {
            const float input = -binary32_portable::Sqrt(horizontalSquared) / w.y;
            if (input != input) {
                return false;
            }
            if (input >= 0.0f) {
                ApplyWaterSplashImpulse(car, body, tuning, keys, iso, w, input);
                return false;
            }
        } else if (GmMath::LengthSquared(v) > totalThreshold * totalThreshold) {
            ApplyWaterSplashImpulse(car, body, tuning, keys, iso, w, 0.0f);
            return false;
        }
    }

    GmVec3 drag{};
    const float speed = binary32_portable::Sqrt(GmMath::LengthSquared(v));
    if (speed > d::DragSpeedMin) {
        drag = GmMath::Scale(v, -SpeedCurveValue(CurveOf(tuning, keys, CudaTuningCurveId::WaterFrictionFromSpeed), speed));
    }
    const GmVec3 omega = GmMath::TransformDirectionTranspose(body.current.rotation, body.current.angularSpeed);
    const float omegaLength = binary32_portable::Sqrt(GmMath::LengthSquared(omega));
    const GmVec3 torque = GmMath::Add(GmMath::Scale(omega, -settings.angularLinearDamping),
                                      GmMath::Scale(omega, -omegaLength * settings.angularSpeedDamping));
    GmVec3 buoyancy{0.0f, -settings.buoyancyForce, 0.0f};
    buoyancy.MultTranspose(iso.rotation);
    AddVehicleCentralForce(car, body, GmMath::Subtract(GmMath::Add(buoyancy, drag), forceToSubtract));
    AddVehicleTorque(body, torque);
    return true;
}

}  // namespace vantorel::simulation::gpu_kernels
