/*
 * Maps elapsed ticks to a roulette value of 0, 0.5 or 1 by their place in a repeating period, and
 * turns a value into a boost factor by adding a fixed base. The current factor comes from the
 * stored turbo_.type2Phase, not from a fresh tick count.
 */
#include "engine/core/binary32/Binary32.h"
#include "engine/scene/vehicle/car/CSceneVehicleCar.h"
#include "engine/scene/vehicle/car/SceneVehicleCarDynamics.h"

float CSceneVehicleCar::GetRouletteValue01(u32 tickDelta, u32 period)
{
    // Avoids a remainder and a division by zero below.
    if (period == 0) {
        return 0.0f;
    }
    // The remainder restarts the phase each period: 250 ticks with a period of 100 give 50 / 100 =
    // 0.5.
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
