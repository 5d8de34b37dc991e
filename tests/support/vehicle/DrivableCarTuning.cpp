#include "support/vehicle/DrivableCarTuning.h"

#include "engine/game/vehicle_definition/ReplayVehicleTuningDefinition.h"

namespace vehicletest {

namespace drivable_car_tuning_detail {

constexpr u32 Chunk(u32 index) { return 0x0A029000u + index; }

CurveNodeSpec Constant(float value) { return CurveNodeSpec{{-1.0e6f, 1.0e6f}, {value, value}, 0}; }

// The steering torque per km/h of speed either way: the yaw rate it holds
// grows with the speed, so one steering value keeps one turning radius.
CurveNodeSpec SteerTorqueGrowingWithSpeed()
{
    constexpr float reach = 1000.0f;
    const float torque = DrivableSteerTorquePerKmh * reach;
    return CurveNodeSpec{{-reach, 0.0f, reach}, {torque, 0.0f, torque}, 0};
}

// Adds the chunk with every real 0 and every curve constant 0.
TuningChunkSpec& AddZeroed(CarTuningSpec& spec, u32 index)
{
    TuningChunkSpec& chunk = spec.Add(Chunk(index));
    for (TuningFieldSpec& field : chunk.fields) {
        if (field.kind == 0 || field.kind == 1 || field.kind == 2 || field.kind == 5) {
            field.word = 0;
        } else if (field.kind == 3) {
            field.curve = Constant(0.0f);
        }
    }
    return chunk;
}

}  // namespace drivable_car_tuning_detail

CarTuningSpec DrivableCarTuning()
{
    CarTuningSpec spec;
    // The wheel visuals (the front wheels' steer angle shrinks with speed),
    // engineSpeedNorm, then the suspension: wheelSpringCoef, wheelDamperCoef,
    // damperModulationMaxAbsorb (below -1e-5: the absorb is not clamped),
    // wheelRestDamperAbsorb.
    drivable_car_tuning_detail::AddZeroed(spec, 0x000);
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x000), 1, DrivableWheelSpeedBase);
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x000), 2, DrivableWheelSpeedScale);
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x000), 3, DrivableTopSpeed);
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x000), 4, DrivableSpringCoef);
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x000), 5, DrivableDamperCoef);
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x000), 6, -0.3f);
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x000), 8, 0.05f);
    // The tuning's second chunk: readers find a tuning by its first two.
    drivable_car_tuning_detail::AddZeroed(spec, 0x001);
    // Mass, centre-of-mass z scale and y offset.
    drivable_car_tuning_detail::AddZeroed(spec, 0x002);
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x002), 0, 1200.0f);
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x002), 1, 0.3f);
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x002), 2, 0.35f);
    // Grounded contact feedback (the airborne one follows, until 0x01D).
    drivable_car_tuning_detail::AddZeroed(spec, 0x005);
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x005), 0, 1.5f);
    // The steering slew and the brake.
    drivable_car_tuning_detail::AddZeroed(spec, 0x007);
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x007), 0, DrivableSteeringSlewRate);
    drivable_car_tuning_detail::AddZeroed(spec, 0x009);
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x009), 0, DrivableBrakeForce);
    // Inertia mass and box.
    drivable_car_tuning_detail::AddZeroed(spec, 0x00B);
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x00B), 0, 1500.0f);
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x00B), 1, 0.9f);
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x00B), 2, 0.5f);
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x00B), 3, 2.1f);
    // Wheel force mode.
    drivable_car_tuning_detail::AddZeroed(spec, 0x00E);
    spec.SetNatural(drivable_car_tuning_detail::Chunk(0x00E), 0,
                    static_cast<u32>(ReplayVehicleWheelForceMode::FollowAbsorbWithImpulse));
    // The yaw damping of the side forces, and the handling model.
    drivable_car_tuning_detail::AddZeroed(spec, 0x010);
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x010), 0, DrivableYawDampingScale);
    spec.SetNatural(drivable_car_tuning_detail::Chunk(0x010), 0,
                    static_cast<u32>(ReplayVehicleHandlingModel::SlipResponse));
    // Body contact tangent limits (other and metal peers, the tuning's
    // defaults) and wheel contact impulses.
    drivable_car_tuning_detail::AddZeroed(spec, 0x019);
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x019), 0, 0.8f);
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x019), 1, 0.4f);
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x019), 5, 0.2f);
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x019), 7, 0.2f);
    // Airborne contact feedback: gravity in the air.
    drivable_car_tuning_detail::AddZeroed(spec, 0x01D);
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x01D), 0, 1.0f);

    // The point impulses' angular scale and the speed from which the
    // steering torque is whole: below it, the torque ramps up from 0.
    drivable_car_tuning_detail::AddZeroed(spec, 0x023);
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x023), 0, 1.0f);
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x023), 1, DrivableSteeringAssistFullSpeed);

    // The curves, in chunk order; chunk 0x027 holds the steering torque of a
    // slipping wheel, 0x028 also the grip of a slipping wheel, the coasting
    // friction and the absorb following.
    drivable_car_tuning_detail::AddZeroed(spec, 0x024);
    spec.SetCurve(drivable_car_tuning_detail::Chunk(0x024), 0,
                  drivable_car_tuning_detail::Constant(DrivableDriveForce));
    drivable_car_tuning_detail::AddZeroed(spec, 0x027);
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x027), 0, DrivableSlippingSteerTorqueScale);
    drivable_car_tuning_detail::AddZeroed(spec, 0x028);
    spec.SetCurve(drivable_car_tuning_detail::Chunk(0x028), 0,
                  drivable_car_tuning_detail::Constant(DrivableSideFrictionMax));
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x028), 1, DrivableSlippingSideFrictionScale);
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x028), 3, DrivableCoastingFriction);
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x028), 4, 10.0f);
    // The lateral force scale.
    drivable_car_tuning_detail::AddZeroed(spec, 0x029);
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x029), 0, DrivableLateralForceScale);
    drivable_car_tuning_detail::AddZeroed(spec, 0x02A);
    // Steering slows the drive down, and the brake's caps lie above its force.
    drivable_car_tuning_detail::AddZeroed(spec, 0x02B);
    spec.SetCurve(drivable_car_tuning_detail::Chunk(0x02B), 0,
                  drivable_car_tuning_detail::Constant(DrivableSteerSlowDown));
    drivable_car_tuning_detail::AddZeroed(spec, 0x02C);
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x02C), 2, DrivableBrakeForceCap);
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x02C), 3, DrivableBrakeForceCap);
    drivable_car_tuning_detail::AddZeroed(spec, 0x02E);
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x02E), 0, 1.0f);
    drivable_car_tuning_detail::AddZeroed(spec, 0x030);
    spec.SetCurve(drivable_car_tuning_detail::Chunk(0x030), 0,
                  drivable_car_tuning_detail::SteerTorqueGrowingWithSpeed());
    // The speed-limit force.
    drivable_car_tuning_detail::AddZeroed(spec, 0x031);
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x031), 0, DrivableSpeedLimitForce);
    // The limits of a point impulse, the tuning's defaults: at 0 every wheel
    // contact impulse would stop the body's turning, and any that speeds it
    // up would stop the body.
    drivable_car_tuning_detail::AddZeroed(spec, 0x033);
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x033), 0, 100.0f);
    drivable_car_tuning_detail::AddZeroed(spec, 0x034);
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x034), 0, 10000.0f);
    for (const u32 index : {0x036u, 0x038u}) {
        drivable_car_tuning_detail::AddZeroed(spec, index);
    }
    drivable_car_tuning_detail::AddZeroed(spec, 0x03D);
    spec.SetCurve(drivable_car_tuning_detail::Chunk(0x03D), 0,
                  drivable_car_tuning_detail::Constant(DrivableSlippingDriveForce));
    // How long the steering slow-down lasts after the wheel is let go.
    drivable_car_tuning_detail::AddZeroed(spec, 0x042);
    spec.SetNatural(drivable_car_tuning_detail::Chunk(0x042), 0, DrivableSteerSlowDownMs);
    drivable_car_tuning_detail::AddZeroed(spec, 0x046);
    drivable_car_tuning_detail::AddZeroed(spec, 0x049);
    spec.SetCurve(drivable_car_tuning_detail::Chunk(0x049), 0, drivable_car_tuning_detail::Constant(1.0f));
    for (const u32 index : {0x04Fu, 0x052u}) {
        drivable_car_tuning_detail::AddZeroed(spec, index);
    }
    // The transmission tables (0x057, 0x05D) keep the writer's defaults.
    drivable_car_tuning_detail::AddZeroed(spec, 0x057);
    spec.SetArray(drivable_car_tuning_detail::Chunk(0x057), 0, DefaultRpmWanted());
    drivable_car_tuning_detail::AddZeroed(spec, 0x05B);
    drivable_car_tuning_detail::AddZeroed(spec, 0x05D);
    spec.SetArray(drivable_car_tuning_detail::Chunk(0x05D), 0, DefaultGearSpeedRatio());
    spec.SetArray(drivable_car_tuning_detail::Chunk(0x05D), 1, DefaultUpshiftThreshold());
    spec.SetArray(drivable_car_tuning_detail::Chunk(0x05D), 2, DefaultDownshiftThreshold());
    // The default engine input maximum.
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x05D), 22,
                 MakeDefaultVehicleTuningDefinition().gearedDrive.input.engineInputMaximum);
    drivable_car_tuning_detail::AddZeroed(spec, 0x05E);
    // The reverse speed limit and the turbo of the tuning's defaults.
    drivable_car_tuning_detail::AddZeroed(spec, 0x060);
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x060), 0, DrivableReverseTopSpeed);
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x060), 1, 3.0f);
    spec.SetReal(drivable_car_tuning_detail::Chunk(0x060), 2, 3.0f);
    spec.SetNatural(drivable_car_tuning_detail::Chunk(0x060), 0, 1000);
    spec.SetNatural(drivable_car_tuning_detail::Chunk(0x060), 1, 1000);
    return spec;
}

std::vector<u8> DrivableCarTuningFile() { return BuildTuningSetFile(DrivableCarTuning()); }

}  // namespace vehicletest
