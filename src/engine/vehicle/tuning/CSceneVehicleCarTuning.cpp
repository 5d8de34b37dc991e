/*
 * Holds the defaults, the gear tables and the steering ramp of the car tuning. Construction resets
 * every group to its defaults; once the tuning's values are filled in, loading derives two more
 * gear tables from the others. The derived tables are snapshots, so a later change to the ratios,
 * thresholds, wanted rpm or engineInputMaximum needs M6InitRpmDelta again.
 */
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/vehicle/SceneVehicleMath.h"

#include <vector>

namespace scene_vehicle_car_tuning_detail {

float GearTableAt(const std::vector<float>& table, s32 gear)
{
    // A negative gear wraps to a huge index, so the one comparison rejects both ends.
    const u32 index = static_cast<u32>(gear);
    return index < table.size() ? table[index] : 0.0f;
}

// A group from its constructor: a bare {} could also mean its section record.
template <typename Group>
void ResetGroup(Group& group)
{
    group = Group();
}

// Below this speed the geared drive gives no steering assist.
constexpr float GearedSteerAssistMinSpeed = 0.7f;

}  // namespace scene_vehicle_car_tuning_detail

CSceneVehicleCarTuning::CSceneVehicleCarTuning()
{
    // The scalar members have no initialisers of their own and get their first values here.
    ResetToDefaults();
}

void CSceneVehicleCarTuning::OnNodLoaded()
{
    CSceneVehicleTuning::OnNodLoaded();
    M6InitRpmDelta();
}

void CSceneVehicleCarTuning::ResetToDefaults()
{
    using scene_vehicle_car_tuning_detail::ResetGroup;
    // 200 km/h held in m/s, about 55.6.
    engineSpeedNorm = 200.0f / SceneVehicleMath::SpeedKilometersPerHourScale;
    lowSpeedFrictionMagnitude = 1.0f;
    lowSpeedLinearDamping = 0.0f;
    lateralContactSlowDownFromSpeedCurve.Reset();
    maxSideFrictionFromSpeedCurve.Reset();
    rolloverLateralFromSpeedCurve.Reset();
    rolloverLateralCoefFromAngleCurve.Reset();
    wheelForceMode = CSceneVehicleCarWheelForceMode_DirectSpring;
    handlingModel = CSceneVehicleCarHandlingModel_Standard;
    ResetGroup(visual);
    ResetGroup(steering);
    ResetGroup(suspension);
    ResetGroup(contactResponse);
    ResetGroup(bodyAirResponse);
    ResetGroup(radiusSteering);
    ResetGroup(slipResponse);
    ResetGroup(gearedDrive);
    ResetGroup(water);
    ResetGroup(turbo);
    ResetGroup(feedback);
}

float CSceneVehicleCarTuning::GearRatio(s32 gear) const
{
    return scene_vehicle_car_tuning_detail::GearTableAt(gearedDrive.transmission.gearSpeedRatio, gear);
}

float CSceneVehicleCarTuning::UpshiftThreshold(s32 gear) const
{
    return scene_vehicle_car_tuning_detail::GearTableAt(gearedDrive.transmission.upshiftThreshold, gear);
}

float CSceneVehicleCarTuning::DownshiftThreshold(s32 gear) const
{
    return scene_vehicle_car_tuning_detail::GearTableAt(gearedDrive.transmission.downshiftThreshold, gear);
}

float CSceneVehicleCarTuning::TargetInputBias(s32 gear) const
{
    return scene_vehicle_car_tuning_detail::GearTableAt(gearedDrive.transmission.targetInputBias, gear);
}

void CSceneVehicleCarTuning::M6InitRpmDelta()
{
    CSceneVehicleCarTransmissionTuning& t = gearedDrive.transmission;
    const std::size_t n = t.upshiftThreshold.size();
    // upshiftThreshold sets the gear count; every table is checked before the first write, so a
    // short one leaves no half-derived result.
    for (const std::vector<float>* table :
         {&t.gearSpeedRatio, &t.downshiftThreshold, &t.rpmWanted, &t.targetInputBias, &t.rpmDelta}) {
        if (table->size() < n) {
            return;
        }
    }
    if (n < 1 || t.targetInputBias.size() < 2) {
        return;
    }
    const float m = gearedDrive.input.engineInputMaximum;
    t.targetInputBias[0] = 0.0f;
    t.targetInputBias[1] = 0.0f;
    // Each entry builds on the one before. With a ratio of 0.5, an upshift at 10000, a wanted rpm
    // of 7000, m = 0.8 and a previous bias of 0, the bias is (7000 - 5000) * 0.8 = 1600. Ratios
    // from gear 1 up must be non-zero.
    for (std::size_t g = 2; g < n; ++g) {
        const float ratio = t.gearSpeedRatio[g] / t.gearSpeedRatio[g - 1];
        const float biasTerm = (t.rpmWanted[g] - t.upshiftThreshold[g - 1] * ratio) * m;
        t.targetInputBias[g] = ratio * t.targetInputBias[g - 1] + biasTerm;
    }
    // Needs the finished bias of gear g + 1, hence a second loop; the first and last entries keep
    // their values. Continuing the example with a downshift at 5000: (5000 - 1600 / 0.8) / 0.5 =
    // 6000.
    for (std::size_t g = 1; g + 1 < n; ++g) {
        if (m == 0.0f) {
            t.rpmDelta[g] = 0.0f;
            continue;
        }
        const float downshiftTerm =
            ((t.downshiftThreshold[g + 1] - t.targetInputBias[g + 1] / m) * t.gearSpeedRatio[g]) / t.gearSpeedRatio[g + 1];
        t.rpmDelta[g] = downshiftTerm + t.targetInputBias[g] / m;
    }
}

// Run it before M6InitRpmDelta, which reads rpmWanted. Entries beyond the shorter table are left
// alone.
void CSceneVehicleCarTuning::M6CheckRpmWantedConstistensy()
{
    CSceneVehicleCarTransmissionTuning& t = gearedDrive.transmission;
    const std::size_t count = t.downshiftThreshold.size() < t.rpmWanted.size() ? t.downshiftThreshold.size()
                                                                                : t.rpmWanted.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (t.rpmWanted[i] < t.downshiftThreshold[i]) {
            t.rpmWanted[i] = t.downshiftThreshold[i];
        }
    }
}

float CSceneVehicleCarTuning::GearedSteerAssistRamp(const GmVec3& linearSpeed) const
{
    const float speed = CIsqrt(SceneVehicleMath::LengthSquared(linearSpeed));
    if (speed < scene_vehicle_car_tuning_detail::GearedSteerAssistMinSpeed) {
        return 0.0f;
    }
    if (speed > steering.assistFullSpeed) {
        return 1.0f;
    }
    // With a full speed of 20, 10 m/s gives sin(pi / 4), about 0.71. The ramp starts with a small
    // step, about 0.05 at 0.7 m/s. A full speed of 0 never reaches this division, as the test
    // above has already returned 1.
    return CIsin((speed / steering.assistFullSpeed) * SceneVehicleMath::HalfPi);
}
