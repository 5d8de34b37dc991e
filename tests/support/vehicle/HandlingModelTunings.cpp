#include "support/vehicle/HandlingModelTunings.h"

#include "support/vehicle/DrivableCarTuning.h"

#include <algorithm>

namespace vehicletest {

namespace handling_model_tunings_detail {

constexpr u32 Chunk(u32 index) { return 0x0A029000u + index; }

CurveNodeSpec Constant(float value) { return CurveNodeSpec{{-1.0e6f, 1.0e6f}, {value, value}, 0}; }

// The yaw torque of full steering is speed x damping / radius, so the yaw
// rate it holds is speed / radius: one radius at every speed.
void AddRadiusSteering(CarTuningSpec& spec)
{
    spec.SetReal(Chunk(0x036), 0, 1.0f);
    spec.SetReal(Chunk(0x036), 1, RadiusSteeringYawDamping);
    spec.SetReal(Chunk(0x036), 2, RadiusSteeringSideGrip);
    spec.SetCurve(Chunk(0x036), 0, Constant(RadiusSteeringFullLockRadius));
    spec.SetCurve(Chunk(0x038), 0, Constant(RadiusSteeringSideGripCap));
    spec.SetReal(Chunk(0x038), 0, 0.8f);
    spec.SetReal(Chunk(0x038), 1, 1.0f);
    // A captured slide turns on the same radius and ends once the side
    // speed falls below 1 m/s.
    spec.Add(Chunk(0x03A));
    spec.SetReal(Chunk(0x03A), 0, 1.0f);
    spec.SetReal(Chunk(0x03A), 1, 1.0f);
    spec.Add(Chunk(0x03B));
    spec.SetReal(Chunk(0x03B), 0, 1.0f);
    spec.Add(Chunk(0x03C));
    spec.SetReal(Chunk(0x03C), 0, 0.5f);
}

// The lateral model slows the drive by the side force times the curve, not
// by the curve's force: a share of the side force.
void AddLateralSlowDown(CarTuningSpec& spec)
{
    spec.SetCurve(Chunk(0x02B), 0, Constant(LateralSteerSlowDownShare));
}

// The engine input of a gear is the forward speed times its ratio, against
// a maximum of 0.8: first gear up to 12 m/s, fifth from 48 m/s. The input
// follows a shift within a few hundredths of a second, so the drive, which
// pauses while the input catches up, hardly stops.
void AddGearedEngine(CarTuningSpec& spec)
{
    spec.SetArray(Chunk(0x05D), 0, {0.0f, 0.05f, 0.03f, 0.02f, 0.015f, 0.012f});
    // The feedback's force divisor, which the geared drive scales its
    // feedback force back by; a divisor of 0 would make that force NaN.
    spec.SetReal(Chunk(0x05D), 0, 5.0f);
    spec.Add(Chunk(0x056));
    for (u32 i = 0; i < 3; ++i) {
        spec.SetReal(Chunk(0x056), i, GearedEngineInputRate);
    }
    spec.Add(Chunk(0x058));
    spec.SetReal(Chunk(0x058), 0, GearedEngineInputRate);
    // Outside the low-speed transitions, whose speed windows stay empty.
    spec.Add(Chunk(0x059));
    spec.SetReal(Chunk(0x059), 0, GearedEngineInputRate);
    spec.SetReal(Chunk(0x059), 1, 0.0f);
    spec.SetReal(Chunk(0x059), 2, GearedEngineInputRate);
    spec.SetReal(Chunk(0x059), 3, GearedEngineInputRate);
    spec.Add(Chunk(0x05A));
    for (u32 i = 0; i < 3; ++i) {
        spec.SetReal(Chunk(0x05A), i, 0.0f);
    }
}

void SortChunks(CarTuningSpec& spec)
{
    // The chunks stay in id order, as a tuning file writes them.
    std::stable_sort(spec.chunks.begin(), spec.chunks.end(),
                     [](const TuningChunkSpec& a, const TuningChunkSpec& b) { return a.id < b.id; });
}

}  // namespace handling_model_tunings_detail

CarTuningSpec HandlingModelTuning(ReplayVehicleHandlingModel model)
{
    CarTuningSpec spec = DrivableCarTuning();
    spec.SetNatural(handling_model_tunings_detail::Chunk(0x010), 0, static_cast<u32>(model));
    namespace detail = handling_model_tunings_detail;
    switch (model) {
    case ReplayVehicleHandlingModel::Lateral: detail::AddLateralSlowDown(spec); break;
    case ReplayVehicleHandlingModel::RadiusSteering: detail::AddRadiusSteering(spec); break;
    case ReplayVehicleHandlingModel::GearedDrive: detail::AddGearedEngine(spec); break;
    default: break;
    }
    detail::SortChunks(spec);
    return spec;
}

std::vector<u8> HandlingModelTuningFile(ReplayVehicleHandlingModel model)
{
    return BuildTuningSetFile(HandlingModelTuning(model));
}

}  // namespace vehicletest
