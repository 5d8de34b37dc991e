#pragma once

#include "engine/vehicle/tuning/CSceneVehicleTuningCurve.h"
#include "simulation/optimized_cpu/OptimizedCpuCompiledTuningCurve.h"

#include <array>
#include <cstddef>
#include <utility>

class CSceneVehicleCarTuning;
class CSceneVehicleStruct;

namespace vantorel::simulation {

// The curves the force pass reads outside the geared drive's own set: the
// older models' handling curves, the wheels' visual steer angle and the
// feedback curves, each compiled once per car. Every read checks its own
// curve and, when the curve changed or could not be compiled, reads the curve
// itself and asks for a rebuild; so these curves never send a force
// computation back to the reference.
class OptimizedCpuCompiledVehicleCurves final {
public:
    enum Curve : std::size_t {
        MaxSideFriction,
        RolloverLateral,
        RolloverLateralCoefficient,
        SteerDriveTorque,
        Acceleration,
        SlippingAcceleration,
        SteerSlowdown,
        WheelSteerAngle,
        FeedbackSurface,
        FeedbackRamp0,
        FeedbackRamp1,
        CurveCount,
    };

    OptimizedCpuCompiledVehicleCurves() = default;
    OptimizedCpuCompiledVehicleCurves(const OptimizedCpuCompiledVehicleCurves&) = delete;
    OptimizedCpuCompiledVehicleCurves& operator=(const OptimizedCpuCompiledVehicleCurves&) = delete;
    // The moved-from set is cleared.
    OptimizedCpuCompiledVehicleCurves(OptimizedCpuCompiledVehicleCurves&& other) noexcept { *this = std::move(other); }
    OptimizedCpuCompiledVehicleCurves& operator=(OptimizedCpuCompiledVehicleCurves&& other) noexcept;

    // Compiles every bound curve that no compiled curve follows any more;
    // one that fails to compile is read from the curve. Inline and cheap when
    // nothing asked for a rebuild since the last call with the same sources,
    // as it is asked once per tick.
    void Refresh(const CSceneVehicleCarTuning& tuning, const CSceneVehicleStruct* vehicleStruct) noexcept
    {
        if (rebuildWanted_ || &tuning != tuning_ || vehicleStruct != vehicleStruct_) {
            Rebuild(tuning, vehicleStruct);
        }
    }
    void Clear() noexcept;
    // As Clear, but each compiled curve is kept for a curve with its keys.
    void Detach() noexcept;

    // The compiled curve when it follows link's curve with its keys and mode
    // (or, for a curve read in constant mode, its keys alone); null otherwise,
    // after asking for a rebuild. Inline: the force pass asks a dozen times.
    const OptimizedCpuCompiledTuningCurve* For(Curve curve, const CSceneVehicleTuningCurve& link) const noexcept
    {
        return Following<false>(curve, link);
    }
    const OptimizedCpuCompiledTuningCurve* ForConstant(Curve curve,
                                                       const CSceneVehicleTuningCurve& link) const noexcept
    {
        return Following<true>(curve, link);
    }

private:
    void Rebuild(const CSceneVehicleCarTuning& tuning, const CSceneVehicleStruct* vehicleStruct) noexcept;
    // Follows no tuning: the next refresh binds every curve again.
    void ForgetVehicle() noexcept;

    template <bool KeysOnly>
    const OptimizedCpuCompiledTuningCurve* Following(Curve curve, const CSceneVehicleTuningCurve& link) const noexcept
    {
        if (!link.IsBound()) {
            return nullptr;
        }
        const OptimizedCpuCompiledTuningCurve& compiled = curves_[curve];
        if (KeysOnly ? compiled.IsStorageFor(link.Value()) : compiled.IsFor(link.Value())) {
            return &compiled;
        }
        rebuildWanted_ = true;
        return nullptr;
    }

    // A curve that failed to compile, not tried again until its keys change.
    struct Failure {
        const CFuncKeysReal* curve = nullptr;
        u64 storageRevision = 0;
    };

    std::array<OptimizedCpuCompiledTuningCurve, CurveCount> curves_;
    std::array<Failure, CurveCount> failures_{};
    const CSceneVehicleCarTuning* tuning_ = nullptr;
    const CSceneVehicleStruct* vehicleStruct_ = nullptr;
    mutable bool rebuildWanted_ = true;
};

}  // namespace vantorel::simulation
