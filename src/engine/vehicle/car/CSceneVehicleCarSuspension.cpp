/*
 * Runs the suspension and spin steps of a single wheel and brings its visual state up to date. The
 * methods hold little arithmetic: they pick out the wheel's real-time state, the controls and the
 * tuning, and pass them to step functions. Both the speed update and the visual update go through
 * UpdateSpinSpeed, so a wheel's spin speed follows one rule on either path.
 */
#include "engine/core/binary32/Binary32.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/CSceneVehicleCarWheelIntegrate.h"
#include "engine/vehicle/car/CarRecordSteps.h"
#include "engine/vehicle/car/CarSuspension.h"
#include "engine/vehicle/car/CarWheelIntegration.h"
#include "engine/vehicle/car/CarWheelSpin.h"
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

// SuspensionForce writes only the y component and its result says whether there is a force to add.
// The force enters at the wheel's own application point, not at the centre of the body.
void CSceneVehicleCar::WheelAddForceToVehicle(SSimulationWheel& wheel)
{
    const CSceneVehicleCarTuning& tuning = GetVehicleTuning();
    GmVec3 force;
    if (scene_vehicle_car::SuspensionForce(wheel.realTimeState, tuning.wheelForceMode, tuning.suspension, force.y)) {
        AddVehicleForce(force, wheel.forceApplicationPoint);
    }
}

void CSceneVehicleCar::WheelIntegrate(SSimulationWheel& wheel, float dt)
{
    WheelIntegrate(wheel, GetVehicleTuning(), dt);
}

namespace car_suspension_detail {

// The reference's narrowing, which the optimized path's scope may speed up.
struct HostNarrowing {
    static float FromDouble(double value) { return Binary32::FromDouble(value); }
    static float Abs(float value) { return GmMath::Abs(value); }
};

void UpdateSpinSpeed(scene_vehicle_car::SSimulationWheel& wheel, const scene_vehicle_car::SControls& controls,
                     const scene_vehicle_car::SGearedDriveState& gearedDrive, const CSceneVehicleCarTuning& tuning,
                     float vehicleForwardSpeed, float dt)
{
    // The burnout override goes in as a callable, so the tuning is read only if the step asks for
    // it.
    scene_vehicle_car::UpdateWheelSpinSpeed<HostNarrowing>(
        wheel.realTimeState, wheel.rollingRadius, controls, gearedDrive,
        [&tuning] { return tuning.gearedDrive.burnout.wheelAngularSpeedOverride; }, vehicleForwardSpeed, dt);
}

}  // namespace car_suspension_detail

void CSceneVehicleCar::WheelUpdateSpeedFromVehicleSpeed(SSimulationWheel& wheel, float vehicleForwardSpeed, float dt)
{
    car_suspension_detail::UpdateSpinSpeed(wheel, controls_, gearedDrive_, GetVehicleTuning(), vehicleForwardSpeed, dt);
}

void scene_vehicle_car::UpdateWheelVisualState(SSimulationWheel& wheel, const SControls& controls,
                                               const SGearedDriveState& gearedDrive,
                                               const CSceneVehicleCarTuning& tuning, float vehicleForwardSpeed,
                                               float dt, float visualSpeedDenominator)
{
    SSimulationWheel::SRealTimeState& state = wheel.realTimeState;
    const CSceneVehicleTuningCurve& curve = tuning.visual.wheelSteerAngleFromSpeedCurve;
    // The curve is passed as two callables, one telling whether it is bound and one reading it, so
    // the step can ask before Value() is touched.
    AimWheelVisual(state, wheel.surfaceHandler.RestRotation(), wheel.IsFront(), controls.currentSteering,
                   vehicleForwardSpeed, visualSpeedDenominator, [&curve] { return curve.IsBound(); },
                   [&curve](float speedKilometersPerHour) {
                       // A curve without keys leaves the default.
                       float degrees = SceneVehicleCarDynamics::WheelVisualDefaultMaxSteerDegrees;
                       u32 keyIndex = 0;
                       curve.Value().GetValue(speedKilometersPerHour, degrees, keyIndex);
                       return degrees;
                   });
    // Spin speed is set before Integrate, which advances the spin angle and the visual steer angle
    // over dt and so works with this step's values, not the last one's.
    car_suspension_detail::UpdateSpinSpeed(wheel, controls, gearedDrive, tuning, vehicleForwardSpeed, dt);
    state.Integrate(dt);
}
