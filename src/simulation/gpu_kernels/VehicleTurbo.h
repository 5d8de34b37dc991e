#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/binary32/Binary32Narrowing.h"
#include "simulation/gpu_kernels/VehicleConstants.h"
#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"
#include "simulation/gpu_layouts/CudaVehicleStateRecords.h"

// Turbo pads under a wheel start or extend a turbo, a roulette pad rolls its
// boost from where the race clock stands in the roulette's period, and a
// free-wheeling pad takes the drive; then the turbo runs out or reports its
// progress. Over the candidate's vehicle record. The turbo's sound is the
// presentation's, not the kernels'.
namespace vantorel::simulation::gpu_kernels {

namespace vehicle_turbo_detail {

using namespace vehicle_constants;

VANTOREL_HOST_DEVICE inline float FromUnsigned(u32 value)
{
    return Binary32::NarrowDouble(static_cast<double>(value));
}

VANTOREL_HOST_DEVICE inline bool SameCorpus(CHmsCorpusId a, CHmsCorpusId b)
{
    return vantorel::BitCast<u32>(a) == vantorel::BitCast<u32>(b);
}

// The first touching wheel on the material: its peer's Z axis and corpus.
VANTOREL_HOST_DEVICE inline bool TouchingWheelOn(const CudaVehicleState& car, u32 materialId, GmVec3& peerAxis,
                                                 CHmsCorpusId& peer)
{
    for (u32 w = 0; w < car.wheels.count; ++w) {
        const CudaSimulationWheel::SRealTimeState& state = car.wheels.values[w].realTime;
        if (state.contactPresent && static_cast<u32>(state.contactMaterial) == materialId) {
            peerAxis = state.peerZAxisInCarLocal;
            peer = state.peerCorpusId;
            return true;
        }
    }
    return false;
}

// 0, 0.5 or 1 by the phase of the roulette's period.
VANTOREL_HOST_DEVICE inline float RouletteValue(u32 tickDelta, u32 period)
{
    if (period == 0) {
        return 0.0f;
    }
    const float phase = FromUnsigned(tickDelta % period) / FromUnsigned(period);
    if (phase < TurboRouletteZeroPhaseEnd) {
        return 0.0f;
    }
    return phase < TurboRouletteHalfPhaseEnd ? 0.5f : 1.0f;
}

// Staying on a pad extends the turbo without moving its start; on the same
// roulette pad the boost is kept.
VANTOREL_HOST_DEVICE inline void EnableTurbo(CudaVehicleState& car, u32 tick, u32 duration, float impulseScale,
                                             scene_vehicle_car::ETurboType type, CHmsCorpusId source)
{
    scene_vehicle_car::STurbo& turbo = car.turbo;
    if (type != turbo.type) {
        turbo.startTick = tick;
        turbo.sourceCorpusId = CHmsCorpusId{};
    }
    if (type == scene_vehicle_car::ETurboType_Direct) {
        turbo.impulseScale = impulseScale;
    } else if (type == scene_vehicle_car::ETurboType_Roulette && !SameCorpus(source, turbo.sourceCorpusId)) {
        const float value = RouletteValue(tick - turbo.rouletteTickOrigin, TurboRoulettePeriodMs);
        turbo.type2Phase = value;
        turbo.impulseScale = Binary32::NarrowDouble(static_cast<double>(value) + TurboRouletteBoostBase) * impulseScale;
        turbo.sourceCorpusId = source;
    }
    turbo.endTick = tick + duration;
    turbo.type = type;
}

}  // namespace vehicle_turbo_detail

// Every pad kind checked each step, a later turbo overriding an earlier one;
// a pad facing against the car gives a negative boost.
VANTOREL_HOST_DEVICE inline void ProcessTurboContacts(CudaVehicleState& car, const CudaVehicleTuning& tuning, u32 tick)
{
    namespace d = vehicle_turbo_detail;
    using scene_vehicle_car::ETurboType_Direct;
    using scene_vehicle_car::ETurboType_Roulette;
    GmVec3 axis;
    CHmsCorpusId pad;
    const ReplayVehicleTuningTurbo& turbo = tuning.turbo;
    if (d::TouchingWheelOn(car, EPlugSurfaceMaterialId_Turbo, axis, pad)) {
        d::EnableTurbo(car, tick, turbo.durationA, turbo.impulseScaleA * axis.z, ETurboType_Direct, pad);
    }
    if (d::TouchingWheelOn(car, EPlugSurfaceMaterialId_Turbo2, axis, pad)) {
        d::EnableTurbo(car, tick, turbo.durationB, turbo.impulseScaleB * axis.z, ETurboType_Direct, pad);
    }
    if (d::TouchingWheelOn(car, EPlugSurfaceMaterialId_TurboRoulette, axis, pad)) {
        d::EnableTurbo(car, tick, turbo.durationA, turbo.impulseScaleA * axis.z, ETurboType_Roulette, pad);
    }
    if (d::TouchingWheelOn(car, EPlugSurfaceMaterialId_FreeWheeling, axis, pad)) {
        car.controls.forcedLowSpeedFriction = true;
    }
}

// Past its end the turbo stops; while it runs, its progress through its duration.
VANTOREL_HOST_DEVICE inline void UpdateTurbo(CudaVehicleState& car, u32 tick)
{
    namespace d = vehicle_turbo_detail;
    scene_vehicle_car::STurbo& turbo = car.turbo;
    if (turbo.type != scene_vehicle_car::ETurboType_Inactive && turbo.endTick < tick) {
        turbo.type = scene_vehicle_car::ETurboType_Inactive;
    }
    if (turbo.type == scene_vehicle_car::ETurboType_Inactive) {
        turbo.progressRatio = 0.0f;
        return;
    }
    turbo.progressRatio = d::FromUnsigned(tick - turbo.startTick) / d::FromUnsigned(turbo.endTick - turbo.startTick);
}

}  // namespace vantorel::simulation::gpu_kernels
