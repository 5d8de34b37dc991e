#include "support/vehicle/DrivableCarTuning.h"

#include "engine/game/vehicle/ReplayVehicleTuningDefinition.h"

namespace vehicletest {

namespace {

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

}  // namespace

CarTuningSpec DrivableCarTuning()
{
    CarTuningSpec spec;
    // The wheel visuals (the front wheels' steer angle shrinks with speed),
    // engineSpeedNorm, then the suspension: wheelSpringCoef, wheelDamperCoef,
    // damperModulationMaxAbsorb (below -1e-5: the absorb is not clamped),
    // wheelRestDamperAbsorb.
    AddZeroed(spec, 0x000);
    spec.SetReal(Chunk(0x000), 1, DrivableWheelSpeedBase);
    spec.SetReal(Chunk(0x000), 2, DrivableWheelSpeedScale);
    spec.SetReal(Chunk(0x000), 3, DrivableTopSpeed);
    spec.SetReal(Chunk(0x000), 4, DrivableSpringCoef);
    spec.SetReal(Chunk(0x000), 5, DrivableDamperCoef);
    spec.SetReal(Chunk(0x000), 6, -0.3f);
    spec.SetReal(Chunk(0x000), 8, 0.05f);
    // The tuning's second chunk: readers find a tuning by its first two.
    AddZeroed(spec, 0x001);
    // Mass, centre-of-mass z scale and y offset.
    AddZeroed(spec, 0x002);
    spec.SetReal(Chunk(0x002), 0, 1200.0f);
    spec.SetReal(Chunk(0x002), 1, 0.3f);
    spec.SetReal(Chunk(0x002), 2, 0.35f);
    // Grounded contact feedback (the airborne one follows, until 0x01D).
    AddZeroed(spec, 0x005);
    spec.SetReal(Chunk(0x005), 0, 1.5f);
    // The steering slew and the brake.
    AddZeroed(spec, 0x007);
    spec.SetReal(Chunk(0x007), 0, DrivableSteeringSlewRate);
    AddZeroed(spec, 0x009);
    spec.SetReal(Chunk(0x009), 0, DrivableBrakeForce);
    // Inertia mass and box.
    AddZeroed(spec, 0x00B);
    spec.SetReal(Chunk(0x00B), 0, 1500.0f);
    spec.SetReal(Chunk(0x00B), 1, 0.9f);
    spec.SetReal(Chunk(0x00B), 2, 0.5f);
    spec.SetReal(Chunk(0x00B), 3, 2.1f);
    // Wheel force mode.
    AddZeroed(spec, 0x00E);
    spec.SetNatural(Chunk(0x00E), 0, static_cast<u32>(ReplayVehicleWheelForceMode::FollowAbsorbWithImpulse));
    // The yaw damping of the side forces, and the handling model.
    AddZeroed(spec, 0x010);
    spec.SetReal(Chunk(0x010), 0, DrivableYawDampingScale);
    spec.SetNatural(Chunk(0x010), 0, static_cast<u32>(ReplayVehicleHandlingModel::SlipResponse));
    // Body contact tangent limits (other and metal peers, the tuning's
    // defaults) and wheel contact impulses.
    AddZeroed(spec, 0x019);
    spec.SetReal(Chunk(0x019), 0, 0.8f);
    spec.SetReal(Chunk(0x019), 1, 0.4f);
    spec.SetReal(Chunk(0x019), 5, 0.2f);
    spec.SetReal(Chunk(0x019), 7, 0.2f);
    // Airborne contact feedback: gravity in the air.
    AddZeroed(spec, 0x01D);
    spec.SetReal(Chunk(0x01D), 0, 1.0f);

    // The point impulses' angular scale and the speed from which the
    // steering torque is whole: below it, the torque ramps up from 0.
    AddZeroed(spec, 0x023);
    spec.SetReal(Chunk(0x023), 0, 1.0f);
    spec.SetReal(Chunk(0x023), 1, DrivableSteeringAssistFullSpeed);

    // The curves, in chunk order; chunk 0x027 holds the steering torque of a
    // slipping wheel, 0x028 also the grip of a slipping wheel, the coasting
    // friction and the absorb following.
    AddZeroed(spec, 0x024);
    spec.SetCurve(Chunk(0x024), 0, Constant(DrivableDriveForce));
    AddZeroed(spec, 0x027);
    spec.SetReal(Chunk(0x027), 0, DrivableSlippingSteerTorqueScale);
    AddZeroed(spec, 0x028);
    spec.SetCurve(Chunk(0x028), 0, Constant(DrivableSideFrictionMax));
    spec.SetReal(Chunk(0x028), 1, DrivableSlippingSideFrictionScale);
    spec.SetReal(Chunk(0x028), 3, DrivableCoastingFriction);
    spec.SetReal(Chunk(0x028), 4, 10.0f);
    // The lateral force scale.
    AddZeroed(spec, 0x029);
    spec.SetReal(Chunk(0x029), 0, DrivableLateralForceScale);
    AddZeroed(spec, 0x02A);
    // Steering slows the drive down, and the brake's caps lie above its force.
    AddZeroed(spec, 0x02B);
    spec.SetCurve(Chunk(0x02B), 0, Constant(DrivableSteerSlowDown));
    AddZeroed(spec, 0x02C);
    spec.SetReal(Chunk(0x02C), 2, DrivableBrakeForceCap);
    spec.SetReal(Chunk(0x02C), 3, DrivableBrakeForceCap);
    AddZeroed(spec, 0x02E);
    spec.SetReal(Chunk(0x02E), 0, 1.0f);
    AddZeroed(spec, 0x030);
    spec.SetCurve(Chunk(0x030), 0, SteerTorqueGrowingWithSpeed());
    // The speed-limit force.
    AddZeroed(spec, 0x031);
    spec.SetReal(Chunk(0x031), 0, DrivableSpeedLimitForce);
    // The limits of a point impulse, the tuning's defaults: at 0 every wheel
    // contact impulse would stop the body's turning, and any that speeds it
    // up would stop the body.
    AddZeroed(spec, 0x033);
    spec.SetReal(Chunk(0x033), 0, 100.0f);
    AddZeroed(spec, 0x034);
    spec.SetReal(Chunk(0x034), 0, 10000.0f);
    for (const u32 index : {0x036u, 0x038u}) {
        AddZeroed(spec, index);
    }
    AddZeroed(spec, 0x03D);
    spec.SetCurve(Chunk(0x03D), 0, Constant(DrivableSlippingDriveForce));
    // How long the steering slow-down lasts after the wheel is let go.
    AddZeroed(spec, 0x042);
    spec.SetNatural(Chunk(0x042), 0, DrivableSteerSlowDownMs);
    AddZeroed(spec, 0x046);
    AddZeroed(spec, 0x049);
    spec.SetCurve(Chunk(0x049), 0, Constant(1.0f));
    for (const u32 index : {0x04Fu, 0x052u}) {
        AddZeroed(spec, index);
    }
    // The transmission tables (0x057, 0x05D) keep the writer's defaults.
    AddZeroed(spec, 0x057);
    spec.SetArray(Chunk(0x057), 0, DefaultRpmWanted());
    AddZeroed(spec, 0x05B);
    AddZeroed(spec, 0x05D);
    spec.SetArray(Chunk(0x05D), 0, DefaultGearSpeedRatio());
    spec.SetArray(Chunk(0x05D), 1, DefaultUpshiftThreshold());
    spec.SetArray(Chunk(0x05D), 2, DefaultDownshiftThreshold());
    // The default engine input maximum.
    spec.SetReal(Chunk(0x05D), 22, MakeDefaultVehicleTuningDefinition().gearedDrive.input.engineInputMaximum);
    AddZeroed(spec, 0x05E);
    // The reverse speed limit and the turbo of the tuning's defaults.
    AddZeroed(spec, 0x060);
    spec.SetReal(Chunk(0x060), 0, DrivableReverseTopSpeed);
    spec.SetReal(Chunk(0x060), 1, 3.0f);
    spec.SetReal(Chunk(0x060), 2, 3.0f);
    spec.SetNatural(Chunk(0x060), 0, 1000);
    spec.SetNatural(Chunk(0x060), 1, 1000);
    return spec;
}

std::vector<u8> DrivableCarTuningFile() { return BuildTuningSetFile(DrivableCarTuning()); }

}  // namespace vehicletest
