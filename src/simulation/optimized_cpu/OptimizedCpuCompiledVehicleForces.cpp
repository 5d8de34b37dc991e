#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/core/func/GmFunc.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/PhysicsTolerance.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/solid/CPlugSolid.h"
#include "engine/vehicle/CSceneVehicleStruct.h"
#include "engine/vehicle/SceneVehicleMath.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/CSceneVehicleCarHandlingSteps.h"
#include "engine/vehicle/car/CarFeedback.h"
#include "engine/vehicle/car/CarSlipResponseForces.h"
#include "engine/vehicle/car/CarSlopeAdherence.h"
#include "engine/vehicle/car/CarStandardLateralForces.h"
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"
#include "engine/vehicle/tuning/CSceneVehicleTunings.h"
#include "simulation/optimized_cpu/OptimizedCpuCompiledModel6Tuning.h"
#include "simulation/optimized_cpu/OptimizedCpuCompiledVehicleForceApplication.h"
#include "simulation/optimized_cpu/OptimizedCpuVehicleCollisionBoundsPlan.h"
#include "simulation/optimized_cpu/OptimizedCpuVehicleForceAccess.h"

#include <bit>
#include <cmath>
#include <typeinfo>

// The car's force computation step for step as the reference car performs
// it, with the native binary32 kernels in place of the reference routines in
// the frame and the lateral body. The car's operations shared by every
// handling model (suspension, engine, friction, contacts, turbo) are called
// unchanged.

namespace compiled_vehicle_forces_detail {

namespace dynamics = SceneVehicleCarDynamics;
namespace math = vantorel::simulation::native_vehicle_math;
using Car = CSceneVehicleCar;

constexpr float AsinSafeLimit = 1.0f - 1.0e-6f;
constexpr float AsinSafeHalfPi = std::bit_cast<float>(0x3FC90FDBu);
static_assert(std::bit_cast<u32>(AsinSafeLimit) == 0x3F7FFFEFu);
static_assert(std::bit_cast<u32>(SceneVehicleMath::Pi) == 0x40490FDBu);
static_assert(std::bit_cast<u32>(PhysicsTolerance::SurfaceDirectionLengthSquared) == 0x2EDBE6FEu);
static_assert(std::bit_cast<u32>(dynamics::VectorEpsilonSquared) == 0x2EDBE6FFu);

// GmFunc::AsinSafe with the native arcsine inside the interval.
inline float AsinSafe(float value)
{
    if (value < -AsinSafeLimit) {
        return -AsinSafeHalfPi;
    }
    if (value > AsinSafeLimit) {
        return AsinSafeHalfPi;
    }
    return math::VehicleAsin<true>(value);
}

using math::NativeArithmetic;

// GmMat3::RotateY on the native sine and cosine.
inline void RotateY(GmMat3& m, float angle)
{
    const float s = math::VehicleSin<true>(angle);
    const float c = math::VehicleCos<true>(angle);
    const GmVec3 rowX = m.Row(GmAxis::X);
    const GmVec3 rowZ = m.Row(GmAxis::Z);
    m.SetRow(GmAxis::X, GmMath::Add(GmMath::Scale(rowX, c), GmMath::Scale(rowZ, s)));
    m.SetRow(GmAxis::Z, GmMath::Add(GmMath::Scale(rowX, -s), GmMath::Scale(rowZ, c)));
}

// A curve's value at the last argument it was read at. A lookup gives the
// same bits and raises the same sticky flags for the same argument, so one
// force computation reads each speed curve once for all its wheels.
class RememberedCurveValue {
public:
    template <typename Lookup>
    float At(float x, const Lookup& lookup)
    {
        const u32 bits = std::bit_cast<u32>(x);
        if (!known_ || bits != argument_) {
            value_ = lookup(x);
            argument_ = bits;
            known_ = true;
        }
        return value_;
    }

private:
    bool known_ = false;
    u32 argument_ = 0;
    float value_ = 0.0f;
};

// The slip-response curves on the compiled lookups, for one force computation.
struct NativeSlipResponseCurves {
    using Access = OptimizedCpuVehicleForceAccess;
    explicit NativeSlipResponseCurves(const CSceneVehicleCarTuning& carTuning) : tuning(carTuning) {}

    const CSceneVehicleCarTuning& tuning;
    mutable RememberedCurveValue maxSideFriction;
    mutable RememberedCurveValue rolloverLateral;
    mutable RememberedCurveValue steerDriveTorque;

    float MaxSideFriction(float speed) const
    {
        return maxSideFriction.At(speed, [this](float v) { return Access::MaxSideFrictionFromSpeed<true>(tuning, v); });
    }
    float RolloverLateral(float speed) const
    {
        return rolloverLateral.At(speed, [this](float v) { return Access::RolloverLateralFromSpeed<true>(tuning, v); });
    }
    float RolloverLateralCoefficient(float angle) const
    {
        return Access::RolloverLateralCoefficientFromAngle<true>(tuning, angle);
    }
    float SteerDriveTorque(float speed) const
    {
        return steerDriveTorque.At(speed,
                                   [this](float v) { return Access::SteerDriveTorqueFromSpeed<true>(tuning, v); });
    }
    float Accel(float speed) const
    {
        return Access::EvaluateSpeedCurve<true>(tuning.slipResponse.accelFromSpeedCurve, speed);
    }
    float SlippingAccel(float speed) const
    {
        return tuning.slipResponse.slippingAccelScale
               * Access::EvaluateSpeedCurve<true>(tuning.slipResponse.slippingAccelFromSpeedCurve, speed);
    }
    float SteerSlowDown(float speed) const
    {
        return Access::EvaluateSpeedCurve<true>(tuning.steering.slowDownFromSpeedCurve, speed);
    }
};

inline float HalfWheelSpan(const Car::SSimulationWheel& wheel, float span)
{
    return (wheel.IsFront() ? span : -span) * 0.5f;
}

}  // namespace compiled_vehicle_forces_detail

using OptimizedCpuCompiledModel6Tuning = vantorel::simulation::OptimizedCpuCompiledModel6Tuning;
using OptimizedCpuVehicleCollisionBoundsPlan = vantorel::simulation::OptimizedCpuVehicleCollisionBoundsPlan;

// ---- which cars the compiled model covers ----

bool OptimizedCpuVehicleForceAccess::HasRequiredModel3Configuration(const CSceneVehicleCarTuning& tuning) noexcept
{
    return tuning.handlingModel == CSceneVehicleCarHandlingModel_Lateral && tuning.maxSideFrictionFromSpeedCurve.IsBound()
           && tuning.rolloverLateralFromSpeedCurve.IsBound() && tuning.rolloverLateralCoefFromAngleCurve.IsBound()
           && tuning.slipResponse.accelFromSpeedCurve.IsBound() && tuning.steering.driveTorqueFromSpeedCurve.IsBound()
           && tuning.steering.slowDownFromSpeedCurve.IsBound();
}

bool OptimizedCpuVehicleForceAccess::HasRequiredModel5Configuration(const CSceneVehicleCarTuning& tuning) noexcept
{
    return tuning.handlingModel == CSceneVehicleCarHandlingModel_SlipResponse
           && tuning.maxSideFrictionFromSpeedCurve.IsBound() && tuning.rolloverLateralFromSpeedCurve.IsBound()
           && tuning.rolloverLateralCoefFromAngleCurve.IsBound() && tuning.steering.driveTorqueFromSpeedCurve.IsBound()
           && tuning.slipResponse.accelFromSpeedCurve.IsBound()
           && tuning.slipResponse.slippingAccelFromSpeedCurve.IsBound()
           && tuning.steering.slowDownFromSpeedCurve.IsBound();
}

bool OptimizedCpuVehicleForceAccess::HasRequiredModel6Configuration(const CSceneVehicleCar& car,
                                                                    const CSceneVehicleCarTuning& tuning) noexcept
{
    return tuning.handlingModel == CSceneVehicleCarHandlingModel_GearedDrive
           && car.wheels_.size() == CSceneVehicleCar::SimulationWheelCount
           && tuning.maxSideFrictionFromSpeedCurve.IsBound() && tuning.suspension.damperAbsorbModulationCurve.IsBound()
           && tuning.steering.driveTorqueFromSpeedCurve.IsBound()
           && tuning.gearedDrive.burnout.rolloverLateralFromSpeedRatioCurve.IsBound()
           && tuning.slipResponse.slippingAccelFromSpeedCurve.IsBound()
           && tuning.slipResponse.accelFromSpeedCurve.IsBound()
           && tuning.gearedDrive.transmission.rearGearAccelFromSpeedCurve.IsBound()
           && tuning.steering.slowDownFromSpeedCurve.IsBound()
           && tuning.gearedDrive.burnout.rolloverFromSpeedCurve.IsBound();
}

bool OptimizedCpuVehicleForceAccess::HasStableEligibility(const CSceneVehicleCar& car, const CHmsItem* item,
                                                          const CSceneVehicleCarTuning* tuning,
                                                          vantorel::simulation::OptimizedCpuBinary32MathPath mathPath) noexcept
{
    if (mathPath != vantorel::simulation::OptimizedCpuBinary32MathPath::X86Sse2 || item == nullptr
        || tuning == nullptr || typeid(car) != typeid(CSceneVehicleCar)
        || typeid(*tuning) != typeid(CSceneVehicleCarTuning) || car.HmsItem() != item) {
        return false;
    }
    const CompiledModel* model = FindCompiledModel(tuning->handlingModel);
    return model != nullptr && model->hasRequiredConfiguration(car, *tuning);
}

bool OptimizedCpuVehicleForceAccess::CanUseModel6CommonPath(const CSceneVehicleCar& car, const CHmsDyna& dyna) noexcept
{
    using compiled_vehicle_forces_detail::dynamics::LowSpeedGateThreshold;
    if (car.gearedDrive_.burnoutPhase == CSceneVehicleCarBurnoutPhase_CircularDrift) {
        return false;
    }
    if (car.controls_.lowSpeedGateA > LowSpeedGateThreshold && car.controls_.lowSpeedGateB > LowSpeedGateThreshold) {
        return false;
    }
    for (const CSceneVehicleCar::SSimulationWheel& wheel : car.wheels_) {
        if (wheel.realTimeState.contactMaterial == EPlugSurfaceMaterialId_Dirt) {
            return false;
        }
    }
    const GmVec3 speed = dyna.GetLocalLinearSpeed();
    return std::isfinite(speed.x) && std::isfinite(speed.y) && std::isfinite(speed.z);
}

const CSceneVehicleCarTuning* OptimizedCpuVehicleForceAccess::ActiveTuning(const CSceneVehicleCar& car) noexcept
{
    return car.ActiveTuning();
}

CSceneVehicleCarWheelSurfaceObserver* OptimizedCpuVehicleForceAccess::WheelSurfaceObserver(
    const CSceneVehicleCar& car) noexcept
{
    return car.wheelSurfaceObserver_;
}

// ---- the frame of the force computation ----

inline void OptimizedCpuVehicleForceAccess::WheelUpdateSpeedFromVehicleSpeed(CSceneVehicleCar& car,
                                                                             CSceneVehicleCar::SSimulationWheel& wheel,
                                                                             const CSceneVehicleCarTuning& tuning,
                                                                             float forward, float dt)
{
    namespace dynamics = compiled_vehicle_forces_detail::dynamics;
    namespace math = compiled_vehicle_forces_detail::math;
    CSceneVehicleCar::SSimulationWheel::SRealTimeState& state = wheel.realTimeState;
    if (state.contactPresent) {
        if (car.gearedDrive_.wheelSpeedOverrideActive && !car.gearedDrive_.wheelDriveSpeedInhibited) {
            state.wheelAngularSpeed = tuning.gearedDrive.burnout.wheelAngularSpeedOverride;
        } else {
            state.wheelAngularSpeed = forward / wheel.rollingRadius;
        }
        return;
    }
    const CSceneVehicleCar::SControls& controls = car.controls_;
    float target = 0.0f;
    float acceleration = 0.0f;
    if (controls.lowSpeedGateB > dynamics::ScalarEpsilon) {
        const float released = 1.0f - controls.lowSpeedGateB;
        target = released <= 0.0f ? 0.0f : (released >= 1.0f ? 1.0f : released);
        acceleration = dynamics::WheelAngularAccelNegative;
    } else if (controls.lowSpeedGateA > dynamics::ScalarEpsilon && !car.gearedDrive_.wheelDriveSpeedInhibited
               && !controls.forcedLowSpeedFriction) {
        target = math::VehicleFromDouble<true>(static_cast<double>(controls.lowSpeedGateA)
                                               * dynamics::WheelLowSpeedGateASpeedScale);
        acceleration = dynamics::WheelAngularAccelPositive;
    } else {
        state.wheelAngularSpeed = math::VehicleFromDouble<true>(static_cast<double>(state.wheelAngularSpeed)
                                                                * dynamics::WheelNoContactDamping);
    }
    if (std::fabs(acceleration) < dynamics::ScalarEpsilon) {
        return;
    }
    const float next = acceleration * dt + state.wheelAngularSpeed;
    state.wheelAngularSpeed = next;
    if ((acceleration > 0.0f && next > target) || (acceleration < 0.0f && next < target)) {
        state.wheelAngularSpeed = target;
    }
}

// The wheel's real-time integration with the contact frame built as
// GmMat3::SetUpVandDOV builds it.
inline void OptimizedCpuVehicleForceAccess::IntegrateWheelState(CSceneVehicleCar::SSimulationWheel& wheel, float dt)
{
    namespace dynamics = compiled_vehicle_forces_detail::dynamics;
    namespace math = compiled_vehicle_forces_detail::math;
    CSceneVehicleCar::SSimulationWheel::SRealTimeState& state = wheel.realTimeState;
    state.wheelSpinAngle =
        GmFunc::Mod(state.wheelAngularSpeed * dt + state.wheelSpinAngle, 0.0f, SceneVehicleMath::WheelSpinAnglePeriod);

    const float normalSq = SceneVehicleMath::LengthSquaredYXZ(state.accumulatedContactNormal);
    if (normalSq > dynamics::VectorEpsilonSquared) {
        state.accumulatedContactNormal =
            SceneVehicleMath::Scale(state.accumulatedContactNormal, 1.0f / math::VehicleSqrt<true>(normalSq));
        const GmVec3& up = state.accumulatedContactNormal;
        const float minimum = PhysicsTolerance::SurfaceDirectionLengthSquared;
        const GmVec3 side = GmMath::Cross(up, {0.0f, -up.z, up.y});
        const GmVec3 x = math::VehicleNormalizeOr<true>(side, side, minimum);
        const GmVec3 y = math::VehicleNormalizeOr<true>(up, up, minimum);
        state.contactFrame.basisX = x;
        state.contactFrame.basisY = y;
        state.contactFrame.basisZ = GmMath::Cross(x, y);
    }

    if (state.targetVisualSteerAngle > state.currentVisualSteerAngle) {
        const float next = state.currentVisualSteerAngle + dt;
        state.currentVisualSteerAngle = next > state.targetVisualSteerAngle ? state.targetVisualSteerAngle : next;
    } else {
        const float next = state.currentVisualSteerAngle - dt;
        state.currentVisualSteerAngle = next < state.targetVisualSteerAngle ? state.targetVisualSteerAngle : next;
    }
}

inline void OptimizedCpuVehicleForceAccess::UpdateWheelVisualState(CSceneVehicleCar& car,
                                                                   CSceneVehicleCar::SSimulationWheel& wheel,
                                                                   const CSceneVehicleCarTuning& tuning, float forward,
                                                                   float dt, float denominator)
{
    namespace dynamics = compiled_vehicle_forces_detail::dynamics;
    CSceneVehicleCar::SSimulationWheel::SRealTimeState& state = wheel.realTimeState;
    state.visualRotation = wheel.surfaceHandler.RestRotation();
    float target = 0.0f;
    if (wheel.IsFront()) {
        const float steering = car.controls_.currentSteering;
        const float yaw = denominator < dynamics::ScalarEpsilon ? 0.0f : -steering / denominator;
        compiled_vehicle_forces_detail::RotateY(state.visualRotation, yaw);
        float maxDegrees = dynamics::WheelVisualDefaultMaxSteerDegrees;
        const CSceneVehicleTuningCurve& curve = tuning.visual.wheelSteerAngleFromSpeedCurve;
        // A curve without keys leaves the default, as the reference lookup does.
        if (curve.IsBound() && curve.Value().KeyCount() != 0) {
            maxDegrees =
                EvaluateCurve<true>(curve.Value(), std::fabs(forward) * SceneVehicleMath::SpeedKilometersPerHourScale);
        }
        target = -steering * ((maxDegrees * SceneVehicleMath::Pi) / dynamics::DegreesToRadiansDivisor);
    }
    state.targetVisualSteerAngle = target;
    WheelUpdateSpeedFromVehicleSpeed(car, wheel, tuning, forward, dt);
    IntegrateWheelState(wheel, dt);
}

inline void OptimizedCpuVehicleForceAccess::IntegrateVehicle(CSceneVehicleCar& car, CHmsDyna& dyna,
                                                             const CSceneVehicleCarTuning& tuning, float dt,
                                                             const OptimizedCpuVehicleCollisionBoundsPlan* plan,
                                                             GmVec3& linearSpeed)
{
    linearSpeed = dyna.GetLocalLinearSpeed();
    const float forward = linearSpeed.z;
    const CSceneVehicleCar::SIntegration& integration = car.integration_;
    if (integration.updateWheelVisuals) {
        const float denominator = std::fabs(forward) * tuning.visual.wheelSpeedScale + tuning.visual.wheelSpeedBase;
        for (CSceneVehicleCar::SSimulationWheel& wheel : car.wheels_) {
            UpdateWheelVisualState(car, wheel, tuning, forward, dt, denominator);
        }
    }
    if (integration.integrateWheels) {
        for (CSceneVehicleCar::SSimulationWheel& wheel : car.wheels_) {
            car.WheelIntegrate(wheel, dt);
        }
    }
    if (integration.integrateEngine) {
        if (!car.controls_.forcedLowSpeedFriction) {
            car.EngineIntegrate(car.engine_.useLowSpeedGateB ? car.controls_.lowSpeedGateB : car.controls_.lowSpeedGateA,
                                dt);
        } else {
            car.engine_.engineInputMemory = 0.0f;
        }
    }
    car.UpdateCurrentSteering(tuning, dt);
    if (plan != nullptr) {
        plan->RefreshRuntimeCertified();
    } else {
        car.RefreshCollisionTree();
    }
}

inline void OptimizedCpuVehicleForceAccess::GetSlopeAdherence(const CSceneVehicleCarTuning& tuning,
                                                              const GmVec3& normal, float& outFirst, float& outSecond)
{
    scene_vehicle_car::SlopeAdherence<compiled_vehicle_forces_detail::NativeArithmetic>(tuning.bodyAirResponse, normal,
                                                                                        outFirst, outSecond);
}

inline float OptimizedCpuVehicleForceAccess::ComputeVisualSteerYaw(const CSceneVehicleCar& car,
                                                                   const CSceneVehicleCarTuning& tuning,
                                                                   const GmVec3& linearSpeed)
{
    namespace dynamics = compiled_vehicle_forces_detail::dynamics;
    const float denominator =
        std::fabs(linearSpeed.z) * tuning.visual.wheelSpeedScale + tuning.visual.wheelSpeedBase;
    const float angle =
        !(denominator < dynamics::ScalarEpsilon) ? compiled_vehicle_forces_detail::AsinSafe(1.0f / denominator) : 0.0f;
    return -car.controls_.currentSteering * angle;
}

inline void OptimizedCpuVehicleForceAccess::UpdateFeedbackTail(CSceneVehicleCar& car, const CHmsDyna& dyna,
                                                               const CSceneVehicleCarTuning& tuning, float dt,
                                                               const GmVec3& linearSpeed, const GmVec3& savedForce,
                                                               const GmVec3& savedImpulse, float surfaceFeedback)
{
    namespace dynamics = compiled_vehicle_forces_detail::dynamics;
    struct Curves {
        const CSceneVehicleCarTuningFeedback& feedbackTuning;
        const CSceneVehicleStruct* structure;
        static float At(const CSceneVehicleTuningCurve& link, float x)
        {
            return link.IsBound() ? EvaluateCurve<true>(link.Value(), x) : 0.0f;
        }
        float SurfaceRate(float x) const { return At(feedbackTuning.surfaceCurve, x); }
        float Ramp0(float x) const { return structure != nullptr ? At(structure->FeedbackRamp0Link(), x) : 0.0f; }
        float Ramp1(float x) const { return structure != nullptr ? At(structure->FeedbackRamp1Link(), x) : 0.0f; }
    };
    scene_vehicle_car::UpdateScaledCurrentForce(car.gearedDrive_, dyna.GetLocalForce(), tuning.feedback.forceDivisor);
    scene_vehicle_car::UpdateFeedbackSprings(car.feedback_, dt, savedForce, savedImpulse);
    const bool onRampMaterial = car.IsAllWheelGroundContactId(dynamics::FeedbackRampContactId) != 0;
    scene_vehicle_car::UpdateFeedbackSurfaceAndRamps(car.feedback_, Curves{tuning.feedback, car.vehicleStruct_},
                                                     tuning.feedback.surfaceBaseRate, dt, linearSpeed.z,
                                                     surfaceFeedback, onRampMaterial);
}

// ---- the lateral model ----

// One wheel's suspension, side grip and roll. The steer angle's sine and
// cosine are the same for every front wheel: computed once into steer.
inline void OptimizedCpuVehicleForceAccess::ApplyWheelContactSideForce(
    CSceneVehicleCar& car, CHmsDyna& dyna, const CSceneVehicleCarTuning& tuning,
    CSceneVehicleCar::SSimulationWheel& wheel, const CSceneVehicleCar::LegacyForceRequest& request, SteerAxis& steer,
    int& outSlipFlag)
{
    namespace dynamics = compiled_vehicle_forces_detail::dynamics;
    namespace math = compiled_vehicle_forces_detail::math;
    const CSceneVehicleCarGearedDriveTuning& geared = tuning.gearedDrive;
    car.WheelAddForceToVehicle(wheel);
    CSceneVehicleCar::SSimulationWheel::SRealTimeState& state = wheel.realTimeState;
    if (!state.contactPresent || !(geared.lateralForceScale > 0.0f)) {
        return;
    }
    const float z = request.linearSpeed.z;
    const float grip = state.slipping ? geared.slippingSideFrictionScale : 1.0f;
    const float maxSide =
        car.WheelMaterialVals(wheel).w * request.slopeAdherenceA * MaxSideFrictionFromSpeed<true>(tuning, z) * grip;
    if (wheel.IsFront() && !steer.computed) {
        steer.cosine = math::VehicleCos<true>(request.visualSteerYaw);
        steer.sine = -math::VehicleSin<true>(request.visualSteerYaw);
        steer.computed = true;
    }
    const GmVec3 lateral = WheelContactSideAxis(wheel, steer.cosine, steer.sine);
    float side = -geared.lateralForceScale * 0.5f * SceneVehicleMath::Dot(request.linearSpeed, lateral);
    if (!(maxSide < std::fabs(side))) {
        state.slipping = false;
    } else {
        const float blend = geared.sideFrictionSlipBlend;
        side = (1.0f - blend) * (dynamics::SignNonNegative(side) * maxSide) + blend * side;
        state.slipping = true;
        outSlipFlag = 1;
    }
    const GmVec3 force = SceneVehicleMath::Scale(lateral, side);
    AddVehicleCentralForce(car, dyna, force);
    const float roll = -RolloverLateralFromSpeed<true>(tuning, z) * request.slopeAdherenceA
                       * RolloverLateralCoefficientFromAngle<true>(tuning, std::fabs(lateral.y));
    AddVehicleTorque(dyna, {force.z * roll, 0.0f, -roll * force.x});
}

// One wheel's yaw torque. Speed, ramp, side limit and the steering's own
// torque are the same for every wheel: computed once into factors.
inline void OptimizedCpuVehicleForceAccess::ApplyWheelSteeringTorque(
    const CSceneVehicleCar& car, CHmsDyna& dyna, const CSceneVehicleCarTuning& tuning,
    const CSceneVehicleCar::SSimulationWheel& wheel, const CSceneVehicleCar::LegacyForceRequest& request,
    SteeringFactors& factors)
{
    namespace dynamics = compiled_vehicle_forces_detail::dynamics;
    namespace math = compiled_vehicle_forces_detail::math;
    const CSceneVehicleCarGearedDriveTuning& geared = tuning.gearedDrive;
    const GmVec3& v = request.linearSpeed;
    if (!factors.computed) {
        const float speed = math::VehicleSqrt<true>(SceneVehicleMath::LengthSquared(v));
        const float assistFullSpeed = tuning.steering.assistFullSpeed;
        factors.ramp = !(assistFullSpeed < speed)
                           ? math::VehicleSin<true>((speed / assistFullSpeed) * SceneVehicleMath::HalfPi)
                           : 1.0f;
        factors.maxSide = MaxSideFrictionFromSpeed<true>(tuning, v.z) * request.materialVals.w;
        factors.computed = true;
    }
    const float halfSpan = compiled_vehicle_forces_detail::HalfWheelSpan(wheel, car.gearedDrive_.wheelLongitudinalSpan);
    float side = -geared.lateralForceScale * 0.5f * (v.x + request.angularSpeed.y * halfSpan);
    if (factors.maxSide < std::fabs(side)) {
        const float blend = geared.driveSideFrictionSlipBlend;
        side = dynamics::SignNonNegative(side) * ((1.0f - blend) * factors.maxSide + blend * std::fabs(side));
    }
    float torque = geared.sideForceToDriveTorqueScale * side;
    if (wheel.IsFront()) {
        if (!factors.frontComputed) {
            factors.steerTorque = SteerDriveTorqueFromSpeed<true>(tuning, v.z);
            factors.frontComputed = true;
        }
        const float reverseSign = car.engine_.useLowSpeedGateB ? -1.0f : 1.0f;
        const float slipScale = wheel.realTimeState.slipping ? geared.slippingSteerTorqueScale : 1.0f;
        torque = torque - reverseSign * factors.ramp * car.controls_.currentSteering * factors.steerTorque * slipScale;
    }
    AddVehicleTorque(dyna, {0.0f, torque * halfSpan, 0.0f});
}

inline void OptimizedCpuVehicleForceAccess::SelectReverseGear(CSceneVehicleCar& car, const GmVec3& linearSpeed)
{
    scene_vehicle_car::SelectReverseGear<compiled_vehicle_forces_detail::NativeArithmetic>(
        car.controls_, car.engine_, car.reverseGearSpeedThreshold_, linearSpeed);
}

inline void OptimizedCpuVehicleForceAccess::ComputeModel3(CSceneVehicleCar& car, CHmsDyna& dyna,
                                                          const CSceneVehicleCarTuning& tuning,
                                                          const CSceneVehicleCar::LegacyForceRequest& request,
                                                          int& outSlipFlag, float& outSurfaceFeedback)
{
    using Request = CSceneVehicleCar::LegacyForceRequest;
    using Material = CSceneVehicleMaterial::SBlendableVals;
    struct Curves {
        const CSceneVehicleCarTuning& tuning;
        float Accel(float z) const { return AccelFromSpeed<true>(tuning, z); }
        float MaxSideFriction(float z) const { return MaxSideFrictionFromSpeed<true>(tuning, z); }
        float SteerSlowDown(float z) const { return SteerSlowDownFromSpeed<true>(tuning, z); }
    };
    struct Adapter {
        CSceneVehicleCar& car;
        CHmsDyna& dyna;
        const CSceneVehicleCarTuning& tuning;
        CSceneVehicleCar::SControls& controls;
        const CSceneVehicleCar::SEngine& engine;
        SteerAxis steer;
        SteeringFactors factors;

        u32 WheelCount() const { return static_cast<u32>(car.wheels_.size()); }
        void AddSuspensionForce(u32 w) { car.WheelAddForceToVehicle(car.wheels_[w]); }
        void ApplyWheelContactSideForce(u32 w, const Request& request, int& slipFlag)
        {
            OptimizedCpuVehicleForceAccess::ApplyWheelContactSideForce(car, dyna, tuning, car.wheels_[w], request,
                                                                        steer, slipFlag);
        }
        void SelectReverseGear(const GmVec3& linearSpeed)
        {
            OptimizedCpuVehicleForceAccess::SelectReverseGear(car, linearSpeed);
        }
        void ApplyWheelSteeringTorque(u32 w, const Request& request)
        {
            OptimizedCpuVehicleForceAccess::ApplyWheelSteeringTorque(car, dyna, tuning, car.wheels_[w], request,
                                                                      factors);
        }
        float ActiveTurboScale() const { return car.ActiveTurboScale(); }
        float FreeWheelingDrive(float accel) const { return car.FreeWheelingDrive(accel); }
        CSceneVehicleCar::OpposingLongitudinalResult OpposingForce(const Material& material, float z,
                                                                   int slipFlag) const
        {
            return car.ComputeLegacyOpposingForce(tuning, material, z, slipFlag);
        }
        void MarkAllWheelsSlipping() { car.MarkAllWheelsSlipping(); }
        float LimitLongitudinalForce(const Material& material, float z, float drive, float opposing) const
        {
            return CSceneVehicleCar::LimitLongitudinalForce(tuning, material, z, drive, opposing);
        }
        void AddCentralForce(const GmVec3& force) { AddVehicleCentralForce(car, dyna, force); }
        void AddTorque(const GmVec3& torque) { AddVehicleTorque(dyna, torque); }
    };
    Adapter adapter{car, dyna, tuning, car.controls_, car.engine_, {}, {}};
    scene_vehicle_car::ComputeStandardLateralForces(adapter, tuning, Curves{tuning}, request, outSlipFlag,
                                                    outSurfaceFeedback);
}

// ---- the slip-response model ----

// The car's handling steps with its forces put straight into its one corpus.
// Wheels on the same material share one look-up of its values, which raises
// no flags.
struct OptimizedCpuVehicleForceAccess::SlipResponseCar : CSceneVehicleCar::HandlingSteps {
    CHmsDyna& dyna;
    bool materialKnown = false;
    EPlugSurfaceMaterialId materialId{};
    CSceneVehicleMaterial::SBlendableVals materialValues;

    SlipResponseCar(CSceneVehicleCar& owner, CHmsDyna& ownerDyna, const CSceneVehicleCarTuning& tuning)
        : HandlingSteps(owner, tuning), dyna(ownerDyna)
    {
    }
    CSceneVehicleMaterial::SBlendableVals WheelMaterial(u32 w)
    {
        const EPlugSurfaceMaterialId id = car.wheels_[w].realTimeState.contactMaterial;
        if (!materialKnown || id != materialId) {
            materialValues = car.MaterialValsFor(id);
            materialId = id;
            materialKnown = true;
        }
        return materialValues;
    }
    void AddCentralForce(const GmVec3& force) { OptimizedCpuVehicleForceAccess::AddVehicleCentralForce(car, dyna, force); }
    void AddTorque(const GmVec3& torque) { OptimizedCpuVehicleForceAccess::AddVehicleTorque(dyna, torque); }
};

inline void OptimizedCpuVehicleForceAccess::ComputeModel5(CSceneVehicleCar& car, CHmsDyna& dyna,
                                                          const CSceneVehicleCarTuning& tuning,
                                                          const CSceneVehicleCar::LegacyForceRequest& request,
                                                          int& outSlipFlag, float& outSurfaceFeedback)
{
    const bool waterActive = car.ApplyWaterForces(request.currentForce) != 0;
    SlipResponseCar steps(car, dyna, tuning);
    scene_vehicle_car::ComputeSlipResponseForces<compiled_vehicle_forces_detail::NativeArithmetic>(
        steps, tuning, compiled_vehicle_forces_detail::NativeSlipResponseCurves{tuning}, request,
        CSceneVehicleCar::EngineTick(), waterActive, outSlipFlag, outSurfaceFeedback);
}

// ---- the covered models ----

std::span<const OptimizedCpuVehicleForceAccess::CompiledModel> OptimizedCpuVehicleForceAccess::CompiledModels() noexcept
{
    static constexpr CompiledModel Models[] = {
        {CSceneVehicleCarHandlingModel_Lateral,
         [](const CSceneVehicleCar&, const CSceneVehicleCarTuning& tuning) noexcept {
             return HasRequiredModel3Configuration(tuning);
         },
         false, nullptr,
         [](CSceneVehicleCar& car, CHmsDyna& dyna, const CSceneVehicleCarTuning& tuning,
            const OptimizedCpuCompiledModel6Tuning*, const CSceneVehicleCar::LegacyForceRequest& request,
            int& outSlipFlag, float& outSurfaceFeedback) {
             ComputeModel3(car, dyna, tuning, request, outSlipFlag, outSurfaceFeedback);
         }},
        {CSceneVehicleCarHandlingModel_SlipResponse,
         [](const CSceneVehicleCar&, const CSceneVehicleCarTuning& tuning) noexcept {
             return HasRequiredModel5Configuration(tuning);
         },
         false, nullptr,
         [](CSceneVehicleCar& car, CHmsDyna& dyna, const CSceneVehicleCarTuning& tuning,
            const OptimizedCpuCompiledModel6Tuning*, const CSceneVehicleCar::LegacyForceRequest& request,
            int& outSlipFlag, float& outSurfaceFeedback) {
             ComputeModel5(car, dyna, tuning, request, outSlipFlag, outSurfaceFeedback);
         }},
        {CSceneVehicleCarHandlingModel_GearedDrive, &HasRequiredModel6Configuration, true, &CanUseModel6CommonPath,
         [](CSceneVehicleCar& car, CHmsDyna& dyna, const CSceneVehicleCarTuning& tuning,
            const OptimizedCpuCompiledModel6Tuning* model6, const CSceneVehicleCar::LegacyForceRequest& request,
            int& outSlipFlag, float& outSurfaceFeedback) {
             ComputeModel6Compiled(car, dyna, tuning, *model6, request, outSlipFlag, outSurfaceFeedback);
         }},
    };
    return Models;
}

const OptimizedCpuVehicleForceAccess::CompiledModel*
OptimizedCpuVehicleForceAccess::FindCompiledModel(CSceneVehicleCarHandlingModel model) noexcept
{
    for (const CompiledModel& entry : CompiledModels()) {
        if (entry.model == model) {
            return &entry;
        }
    }
    return nullptr;
}

// ---- the force computation ----

bool OptimizedCpuVehicleForceAccess::ComputeForcesPrefix(CSceneVehicleCar& car, CHmsDyna& dyna, float dt,
                                                         const OptimizedCpuVehicleCollisionBoundsPlan* plan,
                                                         GmVec3& savedForce, GmVec3& savedImpulse,
                                                         GmVec3& integratedLinearSpeed)
{
    car.SaveAndClearAccumulatedFeedback(savedForce, savedImpulse);
    const CSceneVehicleCar::SIntegration& integration = car.integration_;
    if (integration.speedBlocked || integration.speedBlockedSecondary || !car.HasWaterBox()) {
        car.SetZeroDynamics();
        return false;
    }
    car.CreateFakeContacts();
    IntegrateVehicle(car, dyna, *car.Tunings()->ActiveTuning(), dt, plan, integratedLinearSpeed);
    return true;
}

void OptimizedCpuVehicleForceAccess::ComputeForces(CSceneVehicleCar& car, CHmsDyna& dyna, float dt,
                                                   const OptimizedCpuCompiledModel6Tuning* model6,
                                                   bool reuseIntegratedLinearSpeed,
                                                   const OptimizedCpuVehicleCollisionBoundsPlan* plan)
{
    GmVec3 savedForce;
    GmVec3 savedImpulse;
    GmVec3 integratedLinearSpeed;
    if (!ComputeForcesPrefix(car, dyna, dt, plan, savedForce, savedImpulse, integratedLinearSpeed)) {
        return;
    }
    const CSceneVehicleCar::SIntegration& integration = car.integration_;
    const CSceneVehicleCarTuning& tuning = *car.Tunings()->ActiveTuning();

    const u32 tick = CSceneVehicleCar::EngineTick();
    const int isGroundContact = car.IsGroundContact();
    car.UpdateDynaParamsForGroundContact(tuning, isGroundContact);
    if (!integration.integrateWheels) {
        return;
    }

    CSceneVehicleCar::LegacyForceRequest request;
    request.dt = dt;
    // Wheel integration leaves the body's speed alone unless the observer
    // it notifies changes it.
    request.linearSpeed = reuseIntegratedLinearSpeed ? integratedLinearSpeed : dyna.GetLocalLinearSpeed();
    float surfaceFeedback = 0.0f;
    if (integration.zeroHorizontalSpeed) {
        request.linearSpeed.x = 0.0f;
        request.linearSpeed.z = 0.0f;
        car.SetVehicleLinearSpeed(request.linearSpeed);
    } else {
        request.angularSpeed = dyna.GetLocalAngularSpeed();
        request.currentForce = dyna.GetLocalForce();
        car.engine_.lowSpeedFeedbackForce = 0.0f;
        car.ApplyFrictionForces(request.linearSpeed);
        car.ClampLinearSpeed(request.linearSpeed);
        int hasGroundMaterial = 0;
        car.ComputeVehicleGroundMaterialVals(request.materialVals, hasGroundMaterial);
        request.hasGroundMaterial = hasGroundMaterial != 0;
        GetSlopeAdherence(tuning, request.currentForce, request.slopeAdherenceA, request.slopeAdherenceB);
        request.visualSteerYaw = ComputeVisualSteerYaw(car, tuning, request.linearSpeed);
        car.gearedDrive_.localSpeed = request.linearSpeed;
        int modelSlipFlag = 0;
        // The lateral body is the default, as the reference's is for the
        // models it does not pick out.
        const CompiledModel* model = FindCompiledModel(tuning.handlingModel);
        if (model == nullptr || (model->usesCompiledTuning && model6 == nullptr)) {
            model = FindCompiledModel(CSceneVehicleCarHandlingModel_Lateral);
        }
        model->compute(car, dyna, tuning, model6, request, modelSlipFlag, surfaceFeedback);

        int hasSideSpeedKillContact = 0;
        const int hasAnyContact = car.ScanWheelSideSpeedKillContacts(hasSideSpeedKillContact);
        car.UpdateLowSpeedFeedback(tuning, hasAnyContact);
        car.KillSideSpeedForTaggedContact(tuning, hasSideSpeedKillContact, request.linearSpeed);
        car.ComputeAirControl(request.angularSpeed, tick, isGroundContact, hasSideSpeedKillContact);
        car.ApplySpecialContactResponse(tuning, request.currentForce, tick, isGroundContact);
        car.UpdateImpactStates(tuning);
        car.lastComputeForcesTick_ = tick;
        car.ProcessTurboContacts(tuning, tick);
        car.UpdateTurbo(tick);
        car.OtherVehicleForces();
    }
    UpdateFeedbackTail(car, dyna, tuning, dt, request.linearSpeed, savedForce, savedImpulse, surfaceFeedback);
    car.ClearWheelContactScratch();
    car.ResetPerTickContactFeedback();
}
