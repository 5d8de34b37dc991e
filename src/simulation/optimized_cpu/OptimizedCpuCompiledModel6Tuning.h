#pragma once

#include "engine/core/Types.h"
#include "simulation/optimized_cpu/OptimizedCpuCompiledTuningCurve.h"

#include <array>
#include <cstddef>

class CSceneVehicleCarTuning;

namespace vantorel::simulation {

// The geared drive's (model 6, CSceneVehicleCarHandlingModel_GearedDrive,
// value 5) own tuning curves compiled once per car, each evaluating exactly
// like the tuning's own curve lookup. The curves it reads with the other
// models (side friction, steer drive torque, the accel, slipping accel and
// steer slowdown curves) come from the car's OptimizedCpuCompiledVehicleCurves.
class OptimizedCpuCompiledModel6Tuning final {
public:
    OptimizedCpuCompiledModel6Tuning() = default;
    OptimizedCpuCompiledModel6Tuning(OptimizedCpuCompiledModel6Tuning&&) noexcept = default;
    OptimizedCpuCompiledModel6Tuning& operator=(OptimizedCpuCompiledModel6Tuning&&) noexcept = default;
    OptimizedCpuCompiledModel6Tuning(const OptimizedCpuCompiledModel6Tuning&) = delete;
    OptimizedCpuCompiledModel6Tuning& operator=(const OptimizedCpuCompiledModel6Tuning&) = delete;

    // False with this object unchanged when a curve is unbound or fails to compile.
    bool TryBuild(const CSceneVehicleCarTuning& tuning) noexcept;
    // Built from this tuning, and no curve's keys or mode changed since.
    bool IsFor(const CSceneVehicleCarTuning& tuning) const noexcept;
    // Follows no tuning any more, keeping the compiled curves for TryRebind.
    void Detach() noexcept;
    // Follows tuning when each of its curves carries the keys compiled here;
    // false otherwise, with some curves perhaps rebound and the tuning
    // still not followed.
    bool TryRebind(const CSceneVehicleCarTuning& tuning) noexcept;

    static constexpr std::size_t CurveCount = 4;

    const CSceneVehicleCarTuning* source = nullptr;
    // The curves the tuning linked at the build, in the table's order.
    std::array<const CFuncKeysReal*, CurveCount> linked{};
    // The curve change count at the last full check that passed: while it
    // holds and the links and modes are the built ones, no curve's keys need
    // comparing.
    mutable u64 checkedAtChangeCount = NeverChecked;
    static constexpr u64 NeverChecked = ~u64{0};
    OptimizedCpuCompiledTuningCurve damperModulation;
    OptimizedCpuCompiledTuningCurve rolloverLateralFromSpeedRatio;
    OptimizedCpuCompiledTuningCurve rearGearAcceleration;
    OptimizedCpuCompiledTuningCurve burnoutRollover;
};

}  // namespace vantorel::simulation
