#include "support/vehicle/DrivableCarTuning.h"

#include "engine/game/vehicle/ReplayVehicleTuningDefinition.h"

namespace vehicletest {

namespace {

constexpr u32 Chunk(u32 index) { return 0x0A029000u + index; }

CurveNodeSpec Constant(float value) { return CurveNodeSpec{{-1.0e6f, 1.0e6f}, {value, value}, 0}; }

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
    // engineSpeedNorm, then the suspension: wheelSpringCoef, wheelDamperCoef,
    // damperModulationMaxAbsorb (below -1e-5: the absorb is not clamped),
    // wheelRestDamperAbsorb.
    AddZeroed(spec, 0x000);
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
    // Inertia mass and box.
    AddZeroed(spec, 0x00B);
    spec.SetReal(Chunk(0x00B), 0, 1500.0f);
    spec.SetReal(Chunk(0x00B), 1, 0.9f);
    spec.SetReal(Chunk(0x00B), 2, 0.5f);
    spec.SetReal(Chunk(0x00B), 3, 2.1f);
    // Wheel force mode.
    AddZeroed(spec, 0x00E);
    spec.SetNatural(Chunk(0x00E), 0, static_cast<u32>(ReplayVehicleWheelForceMode::FollowAbsorbWithImpulse));
    // Handling model.
    AddZeroed(spec, 0x010);
    spec.SetNatural(Chunk(0x010), 0, static_cast<u32>(ReplayVehicleHandlingModel::SlipResponse));
    // Wheel contact impulses (other and metal peers).
    AddZeroed(spec, 0x019);
    spec.SetReal(Chunk(0x019), 5, 0.2f);
    spec.SetReal(Chunk(0x019), 7, 0.2f);
    // Airborne contact feedback: gravity in the air.
    AddZeroed(spec, 0x01D);
    spec.SetReal(Chunk(0x01D), 0, 1.0f);

    // The curves, in chunk order; chunk 0x028 also carries the absorb following.
    AddZeroed(spec, 0x024);
    spec.SetCurve(Chunk(0x024), 0, Constant(DrivableDriveForce));
    AddZeroed(spec, 0x028);
    spec.SetCurve(Chunk(0x028), 0, Constant(DrivableSideFrictionMax));
    spec.SetReal(Chunk(0x028), 4, 10.0f);
    // The lateral force scale.
    AddZeroed(spec, 0x029);
    spec.SetReal(Chunk(0x029), 0, DrivableLateralForceScale);
    for (const u32 index : {0x02Au, 0x02Bu, 0x02Cu}) {
        AddZeroed(spec, index);
    }
    AddZeroed(spec, 0x030);
    spec.SetCurve(Chunk(0x030), 0, Constant(2.0f));
    // The speed-limit force.
    AddZeroed(spec, 0x031);
    spec.SetReal(Chunk(0x031), 0, DrivableSpeedLimitForce);
    for (const u32 index : {0x036u, 0x038u}) {
        AddZeroed(spec, index);
    }
    AddZeroed(spec, 0x03D);
    spec.SetCurve(Chunk(0x03D), 0, Constant(DrivableSlippingDriveForce));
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
    return spec;
}

std::vector<u8> DrivableCarTuningFile() { return BuildTuningSetFile(DrivableCarTuning()); }

}  // namespace vehicletest
