/*
 * Keeps one compiled sidecar for each curve a car uses, looked up by index through LinkOf. Rebuild
 * walks all the slots and does the least work each needs: nothing, a rebind or a full build. Clear
 * drops the compiled tables, whereas Detach keeps them for a later rebind; both forget the vehicle
 * and ask for a rebuild.
 */
#include "simulation/optimized_cpu/OptimizedCpuCompiledVehicleCurves.h"

#include "engine/vehicle/CSceneVehicleStruct.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

namespace vantorel::simulation {

namespace compiled_vehicle_curves_detail {

using Curves = OptimizedCpuCompiledVehicleCurves;

// Where each curve's link lives; null when the car has no such link.
const CSceneVehicleTuningCurve* LinkOf(Curves::Curve curve, const CSceneVehicleCarTuning& tuning,
                                       const CSceneVehicleStruct* vehicleStruct)
{
    switch (curve) {
    case Curves::MaxSideFriction: return &tuning.maxSideFrictionFromSpeedCurve;
    case Curves::RolloverLateral: return &tuning.rolloverLateralFromSpeedCurve;
    case Curves::RolloverLateralCoefficient: return &tuning.rolloverLateralCoefFromAngleCurve;
    case Curves::SteerDriveTorque: return &tuning.steering.driveTorqueFromSpeedCurve;
    case Curves::Acceleration: return &tuning.slipResponse.accelFromSpeedCurve;
    case Curves::SlippingAcceleration: return &tuning.slipResponse.slippingAccelFromSpeedCurve;
    case Curves::SteerSlowdown: return &tuning.steering.slowDownFromSpeedCurve;
    case Curves::WheelSteerAngle: return &tuning.visual.wheelSteerAngleFromSpeedCurve;
    case Curves::FeedbackSurface: return &tuning.feedback.surfaceCurve;
    // The two ramps hang off the vehicle struct rather than the tuning, so without a struct
    // Rebuild clears their slots.
    case Curves::FeedbackRamp0: return vehicleStruct != nullptr ? &vehicleStruct->FeedbackRamp0Link() : nullptr;
    case Curves::FeedbackRamp1: return vehicleStruct != nullptr ? &vehicleStruct->FeedbackRamp1Link() : nullptr;
    case Curves::CurveCount: break;
    }
    return nullptr;
}

}  // namespace compiled_vehicle_curves_detail

void OptimizedCpuCompiledVehicleCurves::Rebuild(const CSceneVehicleCarTuning& tuning,
                                                const CSceneVehicleStruct* vehicleStruct) noexcept
{
    using compiled_vehicle_curves_detail::LinkOf;
    tuning_ = &tuning;
    vehicleStruct_ = vehicleStruct;
    // Reset before the loop and not set again on failure, so a curve that cannot be compiled does
    // not by itself request another rebuild.
    rebuildWanted_ = false;
    for (std::size_t i = 0; i < CurveCount; ++i) {
        const CSceneVehicleTuningCurve* link = LinkOf(static_cast<Curve>(i), tuning, vehicleStruct);
        OptimizedCpuCompiledTuningCurve& compiled = curves_[i];
        if (link == nullptr || !link->IsBound()) {
            compiled.Clear();
            continue;
        }
        const CFuncKeysReal& curve = link->Value();
        Failure& failure = failures_[i];
        // A curve that failed at revision 7 is skipped until its revision differs, which avoids
        // repeating a hopeless build. A mere change of mode fails IsFor and is then settled by
        // TryRebind.
        if (compiled.IsFor(curve)
            || (failure.curve == &curve && failure.storageRevision == curve.StorageRevision())) {
            continue;
        }
        // The order matters for cost: the key comparison runs first, and the tables are built only
        // when it fails.
        if (compiled.TryRebind(curve) || compiled.TryBuild(curve)) {
            failure = {};
        } else {
            failure = {&curve, curve.StorageRevision()};
        }
    }
}

void OptimizedCpuCompiledVehicleCurves::Clear() noexcept
{
    for (OptimizedCpuCompiledTuningCurve& compiled : curves_) {
        compiled.Clear();
    }
    ForgetVehicle();
}

OptimizedCpuCompiledVehicleCurves& OptimizedCpuCompiledVehicleCurves::operator=(
    OptimizedCpuCompiledVehicleCurves&& other) noexcept
{
    // Without this test, a self-move would end with Clear wiping the object.
    if (this != &other) {
        curves_ = std::move(other.curves_);
        failures_ = other.failures_;
        tuning_ = other.tuning_;
        vehicleStruct_ = other.vehicleStruct_;
        rebuildWanted_ = other.rebuildWanted_;
        // Moving merely copies plain pointers and flags, so other would still name the curves and
        // vehicle it gave away.
        other.Clear();
    }
    return *this;
}

void OptimizedCpuCompiledVehicleCurves::Detach() noexcept
{
    for (OptimizedCpuCompiledTuningCurve& compiled : curves_) {
        compiled.Detach();
    }
    ForgetVehicle();
}

void OptimizedCpuCompiledVehicleCurves::ForgetVehicle() noexcept
{
    // The records hold raw curve addresses. If kept, a new curve at an old address with the same
    // revision would be skipped as already failed.
    failures_ = {};
    tuning_ = nullptr;
    vehicleStruct_ = nullptr;
    rebuildWanted_ = true;
}

}  // namespace vantorel::simulation
