#include "engine/core/binary32/Binary32.h"
#include "engine/scene/mobil/CSceneSoundSource.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

// Turbo pads under a wheel start or extend a turbo; a roulette pad rolls its
// boost factor from where the race clock stands in the roulette's period.

void CSceneVehicleCar::ProcessTurboContacts(const CSceneVehicleCarTuning& tuning, u32 tick)
{
    namespace dynamics = SceneVehicleCarDynamics;
    GmVec3 axis;
    CHmsCorpusId pad;
    // All four run every step; a later turbo overrides an earlier one. A pad
    // facing against the car gives a negative boost.
    if (IsGroundContactId(dynamics::TurboDurationAContactId, axis, pad) != 0) {
        EnableTurbo(tick, tuning.turbo.durationA, tuning.turbo.impulseScaleA * axis.z, ETurboType_Direct, pad);
    }
    if (IsGroundContactId(dynamics::TurboDurationBContactId, axis, pad) != 0) {
        EnableTurbo(tick, tuning.turbo.durationB, tuning.turbo.impulseScaleB * axis.z, ETurboType_Direct, pad);
    }
    if (IsGroundContactId(dynamics::TurboRouletteContactId, axis, pad) != 0) {
        EnableTurbo(tick, tuning.turbo.durationA, tuning.turbo.impulseScaleA * axis.z, ETurboType_Roulette, pad);
    }
    if (IsGroundContactId(dynamics::ForcedLowSpeedFrictionContactId, axis, pad) != 0) {
        controls_.forcedLowSpeedFriction = true;
    }
}

// Staying on a pad extends the turbo without moving its start; on the same
// roulette pad the factor is kept.
void CSceneVehicleCar::EnableTurbo(u32 tick, u32 duration, float impulseScale, ETurboType turboType,
                                   CHmsCorpusId sourceCorpusId)
{
    if (turboType != turbo_.type) {
        turbo_.startTick = tick;
        if (turboSoundSource_ != nullptr) {
            turboSoundSource_->Play();
        }
        turbo_.sourceCorpusId = CHmsCorpusId{};
    }
    if (turboType == ETurboType_Direct) {
        turbo_.impulseScale = impulseScale;
    } else if (turboType == ETurboType_Roulette && !(sourceCorpusId == turbo_.sourceCorpusId)) {
        const float value = GetRouletteValue01(tick - turbo_.rouletteTickOrigin, s_TurboRoulettePeriodMs);
        turbo_.type2Phase = value;
        turbo_.impulseScale = GetRouletteBoostFactorFromValue01(value) * impulseScale;
        turbo_.sourceCorpusId = sourceCorpusId;
    }
    turbo_.endTick = tick + duration;
    turbo_.type = turboType;
}

void CSceneVehicleCar::UpdateTurbo(u32 tick)
{
    if (turbo_.type != ETurboType_Inactive && turbo_.endTick < tick) {
        turbo_.type = ETurboType_Inactive;
    }
    if (turbo_.type == ETurboType_Inactive) {
        turbo_.progressRatio = 0.0f;
        return;
    }
    turbo_.progressRatio = SceneVehicleCarDynamics::UnsignedTickDelta(tick, turbo_.startTick)
                           / SceneVehicleCarDynamics::UnsignedTickDelta(turbo_.endTick, turbo_.startTick);
}

float CSceneVehicleCar::GetRouletteValue01(u32 tickDelta, u32 period)
{
    if (period == 0) {
        return 0.0f;
    }
    const float phase = Binary32::FromUnsignedInteger(tickDelta % period) / Binary32::FromUnsignedInteger(period);
    if (phase < SceneVehicleCarDynamics::TurboRouletteZeroPhaseEnd) {
        return 0.0f;
    }
    if (phase < SceneVehicleCarDynamics::TurboRouletteHalfPhaseEnd) {
        return 0.5f;
    }
    return 1.0f;
}

float CSceneVehicleCar::GetRouletteBoostFactorFromValue01(float value)
{
    return Binary32::FromDouble(static_cast<double>(value) + SceneVehicleCarDynamics::TurboRouletteBoostBase);
}

float CSceneVehicleCar::GetRouletteCurrentBoostFactor() const
{
    return GetRouletteBoostFactorFromValue01(turbo_.type2Phase);
}
