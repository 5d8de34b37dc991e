#pragma once

#include "engine/core/Types.h"
#include "engine/core/funckeys/CFuncKeys.h"
#include "engine/core/funckeys/CFuncKeysReal.h"
#include "engine/vehicle/SceneVehicleMath.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/CSceneVehicleCarForceSteps.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"
#include "engine/vehicle/tuning/CSceneVehicleTuningCurve.h"
#include "simulation/optimized_cpu/OptimizedCpuBinary32Math.h"
#include "simulation/optimized_cpu/OptimizedCpuNativeVehicleMath.h"

#include <bit>
#include <cmath>

class CHmsDyna;
class CHmsItem;
class CSceneVehicleCarWheelSurfaceObserver;

namespace vantorel::simulation {
class OptimizedCpuCompiledModel6Tuning;
class OptimizedCpuCompiledVehicleCurves;
class OptimizedCpuVehicleCollisionBoundsPlan;
}  // namespace vantorel::simulation

namespace compiled_vehicle_forces_detail {
struct KeptWheelVisualTurn;
}  // namespace compiled_vehicle_forces_detail

// The compiled vehicle forces, on the car's force steps and the shared
// handling rules, and their curve rules on the curves' public keys and
// cached key bounds. Each rule has the
// reference and the native form of the vehicle math, and performs the
// reference's key search step for step, starting at key 0.
class OptimizedCpuVehicleForceAccess {
public:
    using Steps = CSceneVehicleCar::ForceSteps;

    // The reference's key tolerance (0x3727C5AC), widened for the sums.
    static constexpr float VehicleCurveKeyEpsilon = 1.0e-5f;
    static_assert(std::bit_cast<u32>(VehicleCurveKeyEpsilon) == 0x3727C5ACu);
    static_assert(std::bit_cast<u32>(SceneVehicleMath::SpeedKilometersPerHourScale) == 0x40666666u);

    // The forward scan from keyIndex, wrapping from the last key to the
    // first, on the curve's precomputed key bounds: the same values and
    // flags as either narrowing would give.
    template <bool NativeBinary32>
    static void GetBoundingIndices(const CFuncKeysReal& curve, float x, u32& keyIndex, u32& nextKeyIndex)
    {
        const u32 count = curve.KeyCount();
        if (count == 0) {
            keyIndex = InvalidEngineIndex;
            nextKeyIndex = InvalidEngineIndex;
            return;
        }
        if (count == 1 || x < curve.LowerBoundAt(0)) {
            keyIndex = 0;
            nextKeyIndex = 0;
            return;
        }
        if (x > curve.UpperBoundAt(count - 1)) {
            keyIndex = count - 1;
            nextKeyIndex = count - 1;
            return;
        }
        u32 current = keyIndex < count ? keyIndex : 0;
        for (u32 tested = 0; tested <= count; ++tested) {
            const u32 next = current + 1 < count ? current + 1 : 0;
            if (curve.IsWithinBoundsAt(x, current, next)) {
                keyIndex = current;
                nextKeyIndex = next;
                return;
            }
            current = next;
        }
        keyIndex = current;
        nextKeyIndex = current + 1 < count ? current + 1 : 0;
    }

    template <bool NativeBinary32>
    static bool ComputeBlendCoefficient(const CFuncKeysReal& curve, float x, u32& keyIndex, u32& nextKeyIndex,
                                        float& blend)
    {
        GetBoundingIndices<NativeBinary32>(curve, x, keyIndex, nextKeyIndex);
        if (keyIndex == InvalidEngineIndex) {
            return false;
        }
        if (keyIndex == nextKeyIndex) {
            blend = 0.0f;
            return true;
        }
        const float x0 = curve.XAt(keyIndex);
        const float span = curve.XAt(nextKeyIndex) - x0;
        blend = std::fabs(span) >= VehicleCurveKeyEpsilon ? (x - x0) / span : 0.0f;
        return true;
    }

    // The curve's value at x with its own mode; 0 without keys.
    template <bool NativeBinary32>
    static float EvaluateCurve(const CFuncKeysReal& curve, float x)
    {
        u32 keyIndex = 0;
        u32 nextKeyIndex = 1;
        float blend = 0.0f;
        if (!ComputeBlendCoefficient<NativeBinary32>(curve, x, keyIndex, nextKeyIndex, blend)) {
            return 0.0f;
        }
        const float value = curve.ValueAt(keyIndex);
        if (curve.Interpolation() == CFuncKeysReal::Constant || keyIndex == nextKeyIndex) {
            return value;
        }
        const float weighted = (1.0f - blend) * value;
        const float weightedNext = blend * curve.ValueAt(nextKeyIndex);
        return weighted + weightedNext;
    }

    // The speed in km/h: the double product with 3.6f, narrowed once.
    template <bool NativeBinary32>
    static float KilometersPerHour(float speed)
    {
        return vantorel::simulation::native_vehicle_math::VehicleFromDouble<NativeBinary32>(
            static_cast<double>(speed) * static_cast<double>(SceneVehicleMath::SpeedKilometersPerHourScale));
    }

    // The curve at the speed in km/h. 0 for an unbound curve.
    template <bool NativeBinary32>
    static float EvaluateSpeedCurve(const CSceneVehicleTuningCurve& curve, float speed)
    {
        const float kilometersPerHour = KilometersPerHour<NativeBinary32>(speed);
        return curve.IsBound() ? EvaluateCurve<NativeBinary32>(curve.Value(), kilometersPerHour) : 0.0f;
    }

    // Switches the curve to constant interpolation for good first, as the
    // reference accessor does.
    template <bool NativeBinary32>
    static float EvaluateLinearSpeedCurve(const CSceneVehicleTuningCurve& curve, float speed)
    {
        if (curve.IsBound()) {
            curve.Value().SetInterpolation(CFuncKeysReal::Constant);
        }
        return EvaluateSpeedCurve<NativeBinary32>(curve, speed);
    }

    template <bool NativeBinary32>
    static float MaxSideFrictionFromSpeed(const CSceneVehicleCarTuning& tuning, float speed)
    {
        return EvaluateSpeedCurve<NativeBinary32>(tuning.maxSideFrictionFromSpeedCurve, speed);
    }

    template <bool NativeBinary32>
    static float AccelFromSpeed(const CSceneVehicleCarTuning& tuning, float speed)
    {
        return EvaluateLinearSpeedCurve<NativeBinary32>(tuning.slipResponse.accelFromSpeedCurve, speed);
    }

    template <bool NativeBinary32>
    static float RolloverLateralFromSpeed(const CSceneVehicleCarTuning& tuning, float speed)
    {
        return EvaluateSpeedCurve<NativeBinary32>(tuning.rolloverLateralFromSpeedCurve, speed);
    }

    template <bool NativeBinary32>
    static float RolloverLateralCoefficientFromAngle(const CSceneVehicleCarTuning& tuning, float angle)
    {
        const CSceneVehicleTuningCurve& curve = tuning.rolloverLateralCoefFromAngleCurve;
        return curve.IsBound() ? EvaluateCurve<NativeBinary32>(curve.Value(), angle) : 0.0f;
    }

    template <bool NativeBinary32>
    static float SteerDriveTorqueFromSpeed(const CSceneVehicleCarTuning& tuning, float speed)
    {
        return EvaluateSpeedCurve<NativeBinary32>(tuning.steering.driveTorqueFromSpeedCurve, speed);
    }

    template <bool NativeBinary32>
    static float SteerSlowDownFromSpeed(const CSceneVehicleCarTuning& tuning, float speed)
    {
        return EvaluateLinearSpeedCurve<NativeBinary32>(tuning.steering.slowDownFromSpeedCurve, speed);
    }

    // ---- the compiled force model: which cars it covers ----
    // One handling model the compiled forces cover. Model3 serves the
    // standard and lateral models (values 0 and 1), Model4 the radius
    // steering (value 3), Model5 the slip response (value 4), Model6 the
    // geared drive (value 5).
    // The compiled forms a force computation may read; either may be null.
    struct Compiled {
        const vantorel::simulation::OptimizedCpuCompiledModel6Tuning* model6 = nullptr;
        const vantorel::simulation::OptimizedCpuCompiledVehicleCurves* curves = nullptr;
    };
    using ComputeModel = void (*)(Steps& car, CHmsDyna& dyna, const CSceneVehicleCarTuning& tuning,
                                  const Compiled& compiled, const CSceneVehicleCar::LegacyForceRequest& request,
                                  u32 tick, int& outSlipFlag, float& outSurfaceFeedback);
    struct CompiledModel {
        CSceneVehicleCarHandlingModel model;
        bool (*hasRequiredConfiguration)(const CSceneVehicleCar& car, const CSceneVehicleCarTuning& tuning) noexcept;
        // The model runs on an OptimizedCpuCompiledModel6Tuning built per car.
        bool usesCompiledTuning;
        // Per computation, before anything is written; null when every
        // computation of a covered car is.
        bool (*canUseCommonPath)(const CSceneVehicleCar& car, const CHmsDyna& dyna) noexcept;
        ComputeModel compute;
    };
    // Null for a model the compiled forces leave to the reference.
    static const CompiledModel* FindCompiledModel(CSceneVehicleCarHandlingModel model) noexcept;

    static bool HasRequiredModel3Configuration(const CSceneVehicleCarTuning& tuning) noexcept;
    static bool HasRequiredModel5Configuration(const CSceneVehicleCarTuning& tuning) noexcept;
    static bool HasRequiredModel6Configuration(const CSceneVehicleCar& car,
                                               const CSceneVehicleCarTuning& tuning) noexcept;
    // Item and tuning may be null.
    static bool HasStableEligibility(const CSceneVehicleCar& car, const CHmsItem* item,
                                     const CSceneVehicleCarTuning* tuning,
                                     vantorel::simulation::OptimizedCpuBinary32MathPath mathPath) noexcept;
    // What the geared-drive body leaves to the reference: the circular
    // drift, both pedals down, dirt, a non-finite speed.
    static bool CanUseModel6CommonPath(const CSceneVehicleCar& car, const CHmsDyna& dyna) noexcept;
    // A blocked car, or one without its water box: its computation only
    // zeroes the body's dynamics, whichever path makes it.
    static bool OnlyZeroesDynamics(const Steps& car) noexcept;
    static const CSceneVehicleCarTuning* ActiveTuning(const CSceneVehicleCar& car) noexcept;
    static CSceneVehicleCarWheelSurfaceObserver* WheelSurfaceObserver(const CSceneVehicleCar& car) noexcept;

    // ---- the compiled force model ----
    // The car's force computation of one substep on the native math path,
    // with the reference's bits. dyna is the dynamics of the car's only
    // corpus; model6 is given for a geared-drive car; plan and curves may be
    // null.
    static void ComputeForces(CSceneVehicleCar& car, CHmsDyna& dyna, float dt,
                              const vantorel::simulation::OptimizedCpuCompiledModel6Tuning* model6,
                              bool reuseIntegratedLinearSpeed,
                              const vantorel::simulation::OptimizedCpuVehicleCollisionBoundsPlan* plan,
                              const vantorel::simulation::OptimizedCpuCompiledVehicleCurves* curves = nullptr);
    // The start of ComputeForces: the last step's feedback taken, a blocked
    // car (or one without its water box) stopped, the fake ground contacts
    // and the car's integration. False when the car's forces end there.
    static bool ComputeForcesPrefix(CSceneVehicleCar& car, CHmsDyna& dyna, float dt,
                                    const vantorel::simulation::OptimizedCpuVehicleCollisionBoundsPlan* plan,
                                    GmVec3& savedForce, GmVec3& savedImpulse, GmVec3& integratedLinearSpeed);
    // The covered models' bodies; compiledTuning is the geared drive's own
    // and tick the engine tick the force pass read once.
    static void ComputeModel3(Steps& car, CHmsDyna& dyna, const CSceneVehicleCarTuning& tuning,
                              const Compiled& compiled,
                              const CSceneVehicleCar::LegacyForceRequest& request, u32 tick, int& outSlipFlag,
                              float& outSurfaceFeedback);
    static void ComputeModel4(Steps& car, CHmsDyna& dyna, const CSceneVehicleCarTuning& tuning,
                              const Compiled& compiled,
                              const CSceneVehicleCar::LegacyForceRequest& request, u32 tick, int& outSlipFlag,
                              float& outSurfaceFeedback);
    static void ComputeModel5(Steps& car, CHmsDyna& dyna, const CSceneVehicleCarTuning& tuning,
                              const Compiled& compiled,
                              const CSceneVehicleCar::LegacyForceRequest& request, u32 tick, int& outSlipFlag,
                              float& outSurfaceFeedback);
    static void ComputeModel6Compiled(Steps& car, CHmsDyna& dyna, const CSceneVehicleCarTuning& tuning,
                              const Compiled& compiled,
                                      const CSceneVehicleCar::LegacyForceRequest& request, u32 tick, int& outSlipFlag,
                                      float& outSurfaceFeedback);

    // ---- force application straight into the single corpus ----
    // frame is kept by the handling body for all its forces.
    struct KeptBodyFrame;
    static void AddVehicleCentralForce(Steps& car, CHmsDyna& dyna, const GmVec3& localForce,
                                       const KeptBodyFrame& frame);
    static void AddVehicleTorque(CHmsDyna& dyna, const GmVec3& localTorque, const KeptBodyFrame& frame);
    // The force by value: callers build it in registers, and a force built
    // field by field in memory would be read back wider than it was stored.
    static void AddVehicleForceAt(Steps& car, CHmsDyna& dyna, GmVec3 localForce, const GmVec3& localPoint,
                                  KeptBodyFrame& frame);
    // A vertical force by its size alone: GCC builds a vector of a zero and
    // a scalar on the stack at the call, so it is built inside instead.
    static void AddVehicleVerticalForceAt(Steps& car, CHmsDyna& dyna, float vertical, const GmVec3& localPoint,
                                          KeptBodyFrame& frame);
    static void AddVehicleSuspensionForce(Steps& car, CHmsDyna& dyna, const CSceneVehicleCarTuning& tuning, u32 w,
                                          KeptBodyFrame& frame);

private:
    static bool ComputeForcesPrefix(Steps& car, CHmsDyna& dyna, float dt,
                                    const vantorel::simulation::OptimizedCpuVehicleCollisionBoundsPlan* plan,
                                    const vantorel::simulation::OptimizedCpuCompiledVehicleCurves* curves,
                                    GmVec3& savedForce, GmVec3& savedImpulse, GmVec3& integratedLinearSpeed);
    static void IntegrateVehicle(Steps& car, CHmsDyna& dyna, const CSceneVehicleCarTuning& tuning, float dt,
                                 const vantorel::simulation::OptimizedCpuVehicleCollisionBoundsPlan* plan,
                                 const vantorel::simulation::OptimizedCpuCompiledVehicleCurves* curves,
                                 GmVec3& linearSpeed);
    static void UpdateWheelVisualState(Steps& car, CSceneVehicleCar::SSimulationWheel& wheel,
                                       const CSceneVehicleCarTuning& tuning,
                                       const vantorel::simulation::OptimizedCpuCompiledVehicleCurves* curves,
                                       float forward, float dt, float denominator,
                                       const compiled_vehicle_forces_detail::KeptWheelVisualTurn& turn);
    static void WheelUpdateSpeedFromVehicleSpeed(Steps& car, CSceneVehicleCar::SSimulationWheel& wheel,
                                                 const CSceneVehicleCarTuning& tuning, float forward, float dt);
    static void GetSlopeAdherence(const CSceneVehicleCarTuning& tuning, const GmVec3& normal, float& outFirst,
                                  float& outSecond);
    static float ComputeVisualSteerYaw(const Steps& car, const CSceneVehicleCarTuning& tuning,
                                       const GmVec3& linearSpeed);
    static void UpdateFeedbackTail(Steps& car, const CHmsDyna& dyna, const CSceneVehicleCarTuning& tuning,
                                   const vantorel::simulation::OptimizedCpuCompiledVehicleCurves* curves, float dt,
                                   const GmVec3& linearSpeed, const GmVec3& savedForce, const GmVec3& savedImpulse,
                                   float surfaceFeedback);
    struct KeptSteerTurn;
    // The slip response: the car's own steps on the native leaves and the compiled curves.
    struct SlipResponseCar;
};
