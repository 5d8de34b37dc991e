/*
 * Carries out one force computation of a car from start to end. ComputeForces runs a prefix that
 * saves the accumulated feedback and integrates wheels, engine, steering and collision bounds,
 * then fills a request and hands it to the body of the car's handling model, and finishes with the
 * contact, turbo and feedback steps. The body comes from a constant table indexed by handling
 * value, whose entries also hold the configuration test used to decide which cars are covered. The
 * steps share their state through one Steps object and one CHmsDyna, so their order matters: many
 * read what an earlier one wrote. Curves are read from a compiled form where it still follows the
 * tuning's curve, else from the curve itself.
 */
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
#include "engine/vehicle/car/CSceneVehicleCarWheelSurfaceObserver.h"
#include "engine/vehicle/car/CarBurnout.h"
#include "engine/vehicle/car/CarFeedback.h"
#include "engine/vehicle/car/CarHandlingRules.h"
#include "engine/vehicle/car/CarSlipResponseForces.h"
#include "engine/vehicle/car/CarSlopeAdherence.h"
#include "engine/vehicle/car/CarStandardLateralForces.h"
#include "engine/vehicle/car/CarWheelIntegration.h"
#include "engine/vehicle/car/CarWheelSpin.h"
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"
#include "engine/vehicle/tuning/CSceneVehicleTunings.h"
#include "simulation/optimized_cpu/OptimizedCpuCompiledModel6Tuning.h"
#include "simulation/optimized_cpu/OptimizedCpuCompiledVehicleCurves.h"
#include "simulation/optimized_cpu/OptimizedCpuCompiledVehicleForceApplication.h"
#include "simulation/optimized_cpu/OptimizedCpuPackedWheelContactFrames.h"
#include "simulation/optimized_cpu/OptimizedCpuVehicleCollisionBoundsPlan.h"
#include "simulation/optimized_cpu/OptimizedCpuVehicleForceAccess.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <typeinfo>
#include <vector>

// The car's force computation step for step as the reference car performs
// it, with the native binary32 kernels in place of the reference routines in
// the frame and the lateral body. The car's operations shared by every
// handling model (suspension, engine, friction, contacts, turbo) are called
// unchanged.

namespace compiled_vehicle_forces_detail {

namespace dynamics = SceneVehicleCarDynamics;
namespace math = vantorel::simulation::native_vehicle_math;
using Car = CSceneVehicleCar;

// The spacing of floats just below 1 is 2^-24, and 1.0e-6 is about 16.8 such steps, so the
// difference rounds to 17 of them: 0x3F800000 - 0x11 = 0x3F7FFFEF.
constexpr float AsinSafeLimit = 1.0f - 1.0e-6f;
// Given by its bits, 0x3FC90FDB, which is Pi's 0x40490FDB with the exponent one lower, so exactly
// half of the float Pi.
constexpr float AsinSafeHalfPi = std::bit_cast<float>(0x3FC90FDBu);
// The bit patterns are pinned so that an edit to a constant, or a different rounding of it, stops
// the build instead of shifting results by a last bit.
static_assert(std::bit_cast<u32>(AsinSafeLimit) == 0x3F7FFFEFu);
static_assert(std::bit_cast<u32>(SceneVehicleMath::Pi) == 0x40490FDBu);
// The two squared tolerances, both about 1e-10, differ in their last bit, FE here against FF
// below, so one cannot stand in for the other.
static_assert(std::bit_cast<u32>(PhysicsTolerance::SurfaceDirectionLengthSquared) == 0x2EDBE6FEu);
static_assert(std::bit_cast<u32>(dynamics::VectorEpsilonSquared) == 0x2EDBE6FFu);

// GmFunc::AsinSafe with the native arcsine inside the interval.
inline float AsinSafe(float value)
{
    // Both comparisons are strict: a value equal to a limit still goes to the arcsine, and so does
    // a NaN, which fails both tests. An input of 1.0000001 or of 2 returns half pi and does not
    // reach the arcsine, which has no real value there.
    if (value < -AsinSafeLimit) {
        return -AsinSafeHalfPi;
    }
    if (value > AsinSafeLimit) {
        return AsinSafeHalfPi;
    }
    return math::VehicleAsin<true>(value);
}

using math::NativeArithmetic;

// The older models' curves, for one force computation. The lateral model
// reads its drive curves as linear speed curves (switched to constant
// interpolation first), the slip response as plain speed curves.
template <bool LinearDriveCurves>
struct NativeHandlingCurves {
    using Compiled = vantorel::simulation::OptimizedCpuCompiledVehicleCurves;
    // Keeps a reference to the tuning and a plain pointer to the compiled set, so both must
    // outlive this object. The pointer may be null; each read then goes to the tuning's own curve.
    NativeHandlingCurves(const CSceneVehicleCarTuning& carTuning, const Compiled* compiledCurves)
        : tuning(carTuning), compiled(compiledCurves)
    {
    }

    const CSceneVehicleCarTuning& tuning;
    const Compiled* compiled;
    // Shared by the speed curves below, so different curves read at the same speed convert it to
    // km/h once.
    RememberedKilometersPerHour kmh;
    // The memos are mutable because the const readers fill them. Their key is the speed alone and
    // says nothing about the curve, so each curve needs its own memo, and the object must not be
    // kept across a change of the curves.
    mutable RememberedCurveValue maxSideFriction;
    mutable RememberedCurveValue rolloverLateral;
    mutable RememberedCurveValue steerDriveTorque;

    // With Linear true the read also writes: a bound curve in the tuning is set to constant
    // interpolation before it is looked up, and that mode stays after this object is gone. The
    // call therefore decides how later readers of the same curve see it.
    template <bool Linear>
    float SpeedCurve(Compiled::Curve which, const CSceneVehicleTuningCurve& link, float speed) const
    {
        return ReadSpeedCurve<Linear>(compiled, which, link, speed, kmh);
    }
    float MaxSideFriction(float speed) const
    {
        // The lambda runs only when the speed's bits differ from the last ones asked. Four wheels
        // asking at one speed cost one curve read and three compares.
        return maxSideFriction.At(speed, [this](float v) {
            return SpeedCurve<false>(Compiled::MaxSideFriction, tuning.maxSideFrictionFromSpeedCurve, v);
        });
    }
    float RolloverLateral(float speed) const
    {
        return rolloverLateral.At(speed, [this](float v) {
            return SpeedCurve<false>(Compiled::RolloverLateral, tuning.rolloverLateralFromSpeedCurve, v);
        });
    }
    float RolloverLateralCoefficient(float angle) const
    {
        // Keyed by an angle, so it takes the plain curve read: the km/h conversion in SpeedCurve
        // must not touch the value.
        return ReadCurve(compiled, Compiled::RolloverLateralCoefficient, tuning.rolloverLateralCoefFromAngleCurve,
                         angle);
    }
    float SteerDriveTorque(float speed) const
    {
        return steerDriveTorque.At(speed, [this](float v) {
            return SpeedCurve<false>(Compiled::SteerDriveTorque, tuning.steering.driveTorqueFromSpeedCurve, v);
        });
    }
    float Accel(float speed) const
    {
        // The class parameter picks the mode here and in SteerSlowDown. The lateral body asks with
        // true and switches the curve to constant interpolation; the slip response asks with false
        // and leaves the curve's own mode.
        return SpeedCurve<LinearDriveCurves>(Compiled::Acceleration, tuning.slipResponse.accelFromSpeedCurve, speed);
    }
    float SlippingAccel(float speed) const
    {
        // The scale is applied outside the curve read, so the compiled curve holds the unscaled
        // values and a change of the scale needs no rebuild. An unbound curve reads as 0, which
        // makes the product 0 for a finite scale.
        return tuning.slipResponse.slippingAccelScale
               * SpeedCurve<false>(Compiled::SlippingAcceleration, tuning.slipResponse.slippingAccelFromSpeedCurve,
                                   speed);
    }
    float SteerSlowDown(float speed) const
    {
        return SpeedCurve<LinearDriveCurves>(Compiled::SteerSlowdown, tuning.steering.slowDownFromSpeedCurve, speed);
    }
};

}  // namespace compiled_vehicle_forces_detail

namespace compiled_vehicle_forces_detail {

// Whether a wheel's contact could start a turbo or the forced free wheeling;
// without one the car's turbo contact step changes nothing.
inline bool TouchesTurboContact(const std::vector<CSceneVehicleCar::SSimulationWheel>& wheels)
{
    // One matching wheel is enough, and an empty list answers false. The material counts only
    // together with contactPresent, so a material recorded on a wheel without contact does not
    // match.
    for (const CSceneVehicleCar::SSimulationWheel& wheel : wheels) {
        const CSceneVehicleCar::SSimulationWheel::SRealTimeState& state = wheel.realTimeState;
        if (state.contactPresent
            && (state.contactMaterial == dynamics::TurboDurationAContactId
                || state.contactMaterial == dynamics::TurboDurationBContactId
                || state.contactMaterial == dynamics::TurboRouletteContactId
                || state.contactMaterial == dynamics::ForcedLowSpeedFrictionContactId)) {
            return true;
        }
    }
    return false;
}

}  // namespace compiled_vehicle_forces_detail

using OptimizedCpuCompiledModel6Tuning = vantorel::simulation::OptimizedCpuCompiledModel6Tuning;
using OptimizedCpuVehicleCollisionBoundsPlan = vantorel::simulation::OptimizedCpuVehicleCollisionBoundsPlan;

// ---- which cars the compiled model covers ----

bool OptimizedCpuVehicleForceAccess::HasRequiredModel3Configuration(const CSceneVehicleCarTuning& tuning) noexcept
{
    // ReadCurve answers an unbound link with 0, so a lateral car lacking one of these six curves
    // is turned away here rather than driven with zeros. A body that starts to read another curve
    // needs that curve added to this list.
    return tuning.handlingModel == CSceneVehicleCarHandlingModel_Lateral && tuning.maxSideFrictionFromSpeedCurve.IsBound()
           && tuning.rolloverLateralFromSpeedCurve.IsBound() && tuning.rolloverLateralCoefFromAngleCurve.IsBound()
           && tuning.slipResponse.accelFromSpeedCurve.IsBound() && tuning.steering.driveTorqueFromSpeedCurve.IsBound()
           && tuning.steering.slowDownFromSpeedCurve.IsBound();
}

bool OptimizedCpuVehicleForceAccess::HasRequiredModel5Configuration(const CSceneVehicleCarTuning& tuning) noexcept
{
    // The same six curves as the lateral test, and the slipping acceleration as a seventh, since
    // NativeHandlingCurves offers it to the slip-response rules.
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
    // Alone among the tests it looks at the car as well, requiring exactly SimulationWheelCount
    // wheels. For the nine curves it asks only whether they are bound, not whether they have keys.
    return tuning.handlingModel == CSceneVehicleCarHandlingModel_GearedDrive
           && car.WheelGetCount() == CSceneVehicleCar::SimulationWheelCount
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
    // The order of the tests matters: tuning must be known to be non-null before typeid(*tuning),
    // which throws std::bad_typeid for a null pointer, and an exception leaving this noexcept
    // function would end the program. The types must match exactly, because a derived class could
    // override a virtual step that the force computation here replaces or calls directly. The item
    // must be the car's own.
    if (mathPath != vantorel::simulation::OptimizedCpuBinary32MathPath::X86Sse2 || item == nullptr
        || tuning == nullptr || typeid(car) != typeid(CSceneVehicleCar)
        || typeid(*tuning) != typeid(CSceneVehicleCarTuning) || car.HmsItem() != item) {
        return false;
    }
    // Null here means that no table entry claims the handling value. A known value still has to
    // pass its entry's own test of the car and tuning.
    const CompiledModel* model = FindCompiledModel(tuning->handlingModel);
    return model != nullptr && model->hasRequiredConfiguration(car, *tuning);
}

// Asks about the car's present state, not its configuration, so the answer can change from one
// call to the next and must not be kept. One refusing condition is enough.
bool OptimizedCpuVehicleForceAccess::CanUseModel6CommonPath(const CSceneVehicleCar& car, const CHmsDyna& dyna) noexcept
{
    using compiled_vehicle_forces_detail::dynamics::LowSpeedGateThreshold;
    if (car.GearedDrive().burnoutPhase == CSceneVehicleCarBurnoutPhase_CircularDrift) {
        return false;
    }
    const CSceneVehicleCar::SControls& controls = car.Controls();
    // Both gates have to be above the threshold to refuse; one gate alone, however high, leaves
    // the common path open.
    if (controls.lowSpeedGateA > LowSpeedGateThreshold && controls.lowSpeedGateB > LowSpeedGateThreshold) {
        return false;
    }
    // Counted once: the count is virtual and the loop changes nothing.
    const u32 wheelCount = car.WheelGetCount();
    for (u32 w = 0; w < wheelCount; ++w) {
        // The material is compared without asking for contactPresent, so a wheel that still
        // records Dirt while off the ground refuses as well.
        if (car.WheelAt(w).realTimeState.contactMaterial == EPlugSurfaceMaterialId_Dirt) {
            return false;
        }
    }
    // The speed is checked after the turn into the body's axes, the form in which the force pass
    // uses it. A NaN or infinity in one world component can spread to several local ones, so all
    // three are tested.
    const GmVec3 speed = dyna.WorldDirectionToLocal(dyna.GetLinearSpeed());
    return std::isfinite(speed.x) && std::isfinite(speed.y) && std::isfinite(speed.z);
}

bool OptimizedCpuVehicleForceAccess::OnlyZeroesDynamics(const Steps& car) noexcept
{
    const CSceneVehicleCar::SIntegration& integration = car.integration;
    // Either block flag is enough, and so is a car without a water box. On true,
    // ComputeForcesPrefix stops the body instead of integrating it.
    return integration.speedBlocked || integration.speedBlockedSecondary || !car.car.HasWaterBox();
}

const CSceneVehicleCarTuning* OptimizedCpuVehicleForceAccess::ActiveTuning(const CSceneVehicleCar& car) noexcept
{
    return car.ActiveTuning();
}

CSceneVehicleCarWheelSurfaceObserver* OptimizedCpuVehicleForceAccess::WheelSurfaceObserver(
    const CSceneVehicleCar& car) noexcept
{
    return car.WheelSurfaceObserver();
}

// ---- the frame of the force computation ----

inline void OptimizedCpuVehicleForceAccess::WheelUpdateSpeedFromVehicleSpeed(Steps& car,
                                                                             CSceneVehicleCar::SSimulationWheel& wheel,
                                                                             const CSceneVehicleCarTuning& tuning,
                                                                             float forward, float dt)
{
    // The override goes in as a callable, so the tuning is read only if the spin rule asks for it.
    scene_vehicle_car::UpdateWheelSpinSpeed<compiled_vehicle_forces_detail::NativeArithmetic>(
        wheel.realTimeState, wheel.rollingRadius, car.controls, car.gearedDrive,
        [&tuning] { return tuning.gearedDrive.burnout.wheelAngularSpeedOverride; }, forward, dt);
}

namespace compiled_vehicle_forces_detail {

// The front wheels' visual yaw is the same for both: its sine and cosine
// are taken at the first and kept for the other.
struct KeptWheelVisualTurn {
    // Each memo holds one yaw only. A different yaw in between costs another evaluation but cannot
    // give a wrong value, since the key is compared on every call. Sine and cosine need separate
    // memos because a memo's key does not say which function filled it.
    mutable RememberedCurveValue sine;
    mutable RememberedCurveValue cosine;

    float Sine(float yaw) const { return sine.At(yaw, [](float v) { return math::VehicleSin<true>(v); }); }
    float Cosine(float yaw) const { return cosine.At(yaw, [](float v) { return math::VehicleCos<true>(v); }); }
};

}  // namespace compiled_vehicle_forces_detail

// Inline in the wheel loop: out of line, each wheel paid the call's saves and spills.
[[gnu::always_inline]] inline void OptimizedCpuVehicleForceAccess::UpdateWheelVisualState(
    Steps& car, CSceneVehicleCar::SSimulationWheel& wheel, const CSceneVehicleCarTuning& tuning,
    const vantorel::simulation::OptimizedCpuCompiledVehicleCurves* curves, float forward, float dt, float denominator,
    const compiled_vehicle_forces_detail::KeptWheelVisualTurn& turn)
{
    using compiled_vehicle_forces_detail::NativeArithmetic;
    using Curves = vantorel::simulation::OptimizedCpuCompiledVehicleCurves;
    // Held by reference for the two lambdas below, which run inside AimWheelVisual, while the
    // tuning is still there.
    const CSceneVehicleTuningCurve& curve = tuning.visual.wheelSteerAngleFromSpeedCurve;
    scene_vehicle_car::AimWheelVisual<NativeArithmetic>(
        wheel.realTimeState, wheel.surfaceHandler.RestRotation(), wheel.IsFront(), car.controls.currentSteering,
        forward, denominator,
        // A curve without keys leaves the default, as the reference lookup does.
        [&curve] { return curve.IsBound() && curve.Value().KeyCount() != 0; },
        [&curve, curves](float speedKilometersPerHour) {
            // The speed arrives already in km/h and goes to ReadCurve as it is. ReadSpeedCurve
            // would convert it a second time.
            return compiled_vehicle_forces_detail::ReadCurve(curves, Curves::WheelSteerAngle, curve,
                                                             speedKilometersPerHour);
        },
        turn);
    // The spin speed is updated before the spin angle is integrated, so the angle step works on
    // the wheel state this call leaves. Swapped, the angle would lag one step behind.
    WheelUpdateSpeedFromVehicleSpeed(car, wheel, tuning, forward, dt);
    // The contact frame is left to the caller, which stands all four at once.
    scene_vehicle_car::IntegrateWheelSpinAngle(wheel.realTimeState, dt);
    scene_vehicle_car::StepWheelVisualSteerAngle(wheel.realTimeState, dt);
}

namespace compiled_vehicle_forces_detail {

// The wheels' contact frames after their visual step, which reads none of
// them: four wheels at once, any other count wheel by wheel.
inline void StandWheelContactFrames(std::vector<CSceneVehicleCar::SSimulationWheel>& wheels)
{
    // The packed form needs exactly four states, and the fixed indices 0 to 3 are valid only under
    // this test. An empty list falls through to the loop and does nothing.
    if (wheels.size() == 4) {
        vantorel::simulation::StandFourWheelContactFramesOnNormals(wheels[0].realTimeState, wheels[1].realTimeState,
                                                                   wheels[2].realTimeState, wheels[3].realTimeState);
        return;
    }
    for (CSceneVehicleCar::SSimulationWheel& wheel : wheels) {
        scene_vehicle_car::StandWheelContactFrameOnNormal<NativeArithmetic>(wheel.realTimeState);
    }
}

}  // namespace compiled_vehicle_forces_detail

// Advances the car's own parts before any handling force is computed. The visuals come before
// UpdateCurrentSteering and so aim the wheels with the steering the car came in with. Each of the
// first three parts has its own flag in SIntegration; steering and collision bounds are updated
// whatever the flags say.
inline void OptimizedCpuVehicleForceAccess::IntegrateVehicle(Steps& car, CHmsDyna& dyna,
                                                             const CSceneVehicleCarTuning& tuning, float dt,
                                                             const OptimizedCpuVehicleCollisionBoundsPlan* plan,
                                                             const vantorel::simulation::OptimizedCpuCompiledVehicleCurves* curves,
                                                             GmVec3& linearSpeed)
{
    // Taken before any step below can touch the body, and returned to the caller, who may reuse it
    // instead of turning the world speed again.
    linearSpeed = dyna.WorldDirectionToLocal(dyna.GetLinearSpeed());
    const float forward = linearSpeed.z;
    const CSceneVehicleCar::SIntegration& integration = car.integration;
    if (integration.updateWheelVisuals) {
        // The absolute value makes reversing count like driving forward: with a scale of 0.5 and a
        // base of 2, a forward speed of -10 gives 7, as +10 does. It is the same for every wheel,
        // so it is computed once.
        const float denominator = std::fabs(forward) * tuning.visual.wheelSpeedScale + tuning.visual.wheelSpeedBase;
        const compiled_vehicle_forces_detail::KeptWheelVisualTurn turn;
        for (CSceneVehicleCar::SSimulationWheel& wheel : car.wheels) {
            UpdateWheelVisualState(car, wheel, tuning, curves, forward, dt, denominator, turn);
        }
        // Must follow the whole loop, not sit inside it, because the packed form handles four
        // wheels in one go.
        compiled_vehicle_forces_detail::StandWheelContactFrames(car.wheels);
    }
    if (integration.integrateWheels) {
        // The car's own wheel step, without its virtual tuning look-up: the
        // car is exactly a CSceneVehicleCar. Read per wheel, as the step
        // does, since each wheel notifies the surface observer; an observer
        // the updates would not change is not told, and then nothing can
        // change the tuning.
        const CSceneVehicleCarWheelSurfaceObserver* observer = car.car.WheelSurfaceObserver();
        // A null observer takes the other branch too, together with one that wants updates. The
        // question is asked once for all wheels, so the observer's answer has to hold for the
        // whole loop.
        if (observer != nullptr && !observer->WantsWheelSurfaceUpdates(car.car)) {
            for (CSceneVehicleCar::SSimulationWheel& wheel : car.wheels) {
                car.IntegrateWheelSurface(wheel, tuning, dt);
            }
        } else {
            for (CSceneVehicleCar::SSimulationWheel& wheel : car.wheels) {
                // The active tuning is fetched inside the loop on purpose: a notification from one
                // wheel may change it, and the next wheel must then use the new one. The tuning
                // parameter could be out of date here.
                car.WheelIntegrate(wheel, *car.car.Tunings()->ActiveTuning(), dt);
            }
        }
    }
    if (integration.integrateEngine) {
        // Under forced low-speed friction the engine is not stepped at all. Its input memory is
        // set to 0, so the first step afterwards does not start from an input given before the
        // friction began.
        if (!car.controls.forcedLowSpeedFriction) {
            car.EngineIntegrate(car.engine.useLowSpeedGateB ? car.controls.lowSpeedGateB : car.controls.lowSpeedGateA,
                                dt);
        } else {
            car.engine.engineInputMemory = 0.0f;
        }
    }
    car.UpdateCurrentSteering(tuning, dt);
    // The refresh comes last, after the wheels have moved. The plan's call receives neither the
    // car nor its wheels, so the caller must pass the plan that belongs to this car, or null to
    // have the car refresh its own tree.
    if (plan != nullptr) {
        plan->RefreshRuntimeCertified();
    } else {
        car.RefreshCollisionTree();
    }
}

// ComputeForces passes the body's current force in local axes as normal, and the two results
// become the request's slopeAdherenceA and slopeAdherenceB.
inline void OptimizedCpuVehicleForceAccess::GetSlopeAdherence(const CSceneVehicleCarTuning& tuning,
                                                              const GmVec3& normal, float& outFirst, float& outSecond)
{
    scene_vehicle_car::SlopeAdherence<compiled_vehicle_forces_detail::NativeArithmetic>(tuning.bodyAirResponse, normal,
                                                                                        outFirst, outSecond);
}

inline float OptimizedCpuVehicleForceAccess::ComputeVisualSteerYaw(const Steps& car,
                                                                   const CSceneVehicleCarTuning& tuning,
                                                                   const GmVec3& linearSpeed)
{
    namespace dynamics = compiled_vehicle_forces_detail::dynamics;
    // The same expression as for the wheel visuals, but taken from the request's speed, which the
    // friction and clamp steps have already been given. The two can therefore differ within one
    // pass.
    const float denominator =
        std::fabs(linearSpeed.z) * tuning.visual.wheelSpeedScale + tuning.visual.wheelSpeedBase;
    // A denominator below the epsilon, negative ones included, gives angle 0 and avoids the
    // division. The test is written as a negated less-than so that a NaN goes on to the arcsine
    // instead of turning into 0. A denominator of 2 gives asin(0.5), about 0.5236, and one of 0.5
    // gives a quotient of 2, which AsinSafe holds at half pi.
    const float angle =
        !(denominator < dynamics::ScalarEpsilon) ? compiled_vehicle_forces_detail::AsinSafe(1.0f / denominator) : 0.0f;
    // The sign is turned: a steering of 1 with an angle of 0.5236 yields a yaw of -0.5236.
    return -car.controls.currentSteering * angle;
}

// Runs after all forces are in, on both branches of ComputeForces. savedForce and savedImpulse are
// what the prefix took out of the accumulators, so they come from before this pass, while the
// force read from the body includes this pass.
inline void OptimizedCpuVehicleForceAccess::UpdateFeedbackTail(
    Steps& car, const CHmsDyna& dyna, const CSceneVehicleCarTuning& tuning,
    const vantorel::simulation::OptimizedCpuCompiledVehicleCurves* compiled, float dt, const GmVec3& linearSpeed,
    const GmVec3& savedForce, const GmVec3& savedImpulse, float surfaceFeedback)
{
    namespace dynamics = compiled_vehicle_forces_detail::dynamics;
    using Compiled = vantorel::simulation::OptimizedCpuCompiledVehicleCurves;
    // Gives the shared feedback rules their curves. It holds references and pointers only and
    // lives for the one call below, so it owns nothing.
    struct Curves {
        const CSceneVehicleCarTuningFeedback& feedbackTuning;
        const CSceneVehicleStruct* structure;
        const Compiled* compiled;
        float At(Compiled::Curve which, const CSceneVehicleTuningCurve& link, float x) const
        {
            return compiled_vehicle_forces_detail::ReadCurve(compiled, which, link, x);
        }
        float SurfaceRate(float x) const { return At(Compiled::FeedbackSurface, feedbackTuning.surfaceCurve, x); }
        float Ramp0(float x) const
        {
            // The ramp curves belong to the vehicle structure, not the tuning, and the structure
            // may be null; the ramps then read as 0, the same answer as for an unbound curve.
            return structure != nullptr ? At(Compiled::FeedbackRamp0, structure->FeedbackRamp0Link(), x) : 0.0f;
        }
        float Ramp1(float x) const
        {
            return structure != nullptr ? At(Compiled::FeedbackRamp1, structure->FeedbackRamp1Link(), x) : 0.0f;
        }
    };
    // Reads the body's total force, turned into local axes, so it has to come after the last step
    // that adds to it.
    scene_vehicle_car::UpdateScaledCurrentForce(
        car.gearedDrive, dyna.WorldDirectionToLocal(dyna.GetForce()),
        tuning.feedback.forceDivisor);
    scene_vehicle_car::UpdateFeedbackSprings(car.feedback, dt, savedForce, savedImpulse);
    const bool onRampMaterial = car.car.IsAllWheelGroundContactId(dynamics::FeedbackRampContactId) != 0;
    scene_vehicle_car::UpdateFeedbackSurfaceAndRamps(car.feedback, Curves{tuning.feedback, car.vehicleStruct, compiled},
                                                     tuning.feedback.surfaceBaseRate, dt, linearSpeed.z,
                                                     surfaceFeedback, onRampMaterial);
}

// ---- the standard and lateral models ----

void OptimizedCpuVehicleForceAccess::ComputeModel3(Steps& car, CHmsDyna& dyna,
                                                   const CSceneVehicleCarTuning& tuning, const Compiled& compiled,
                                                   const CSceneVehicleCar::LegacyForceRequest& request, u32,
                                                   int& outSlipFlag, float& outSurfaceFeedback)
{
    namespace detail = compiled_vehicle_forces_detail;
    using Request = CSceneVehicleCar::LegacyForceRequest;
    using Material = CSceneVehicleMaterial::SBlendableVals;
    using LateralCurves = detail::NativeHandlingCurves<true>;
    // The shared rules' car, with the steer turn and the steering factors
    // taken once for all wheels and forces straight into the one corpus.
    struct Adapter : CSceneVehicleCar::HandlingSteps {
        // The adapter lives for one force computation. Everything it keeps, from the steer turn to
        // the factors, is valid only for that one pass and must not be carried into the next.
        Steps& steps;
        CHmsDyna& dyna;
        const CSceneVehicleCarTuning& tuning;
        const LateralCurves& curves;
        // Keeps the turn of the first yaw it is given and ignores the yaw of later calls. That is
        // right only because one request, with one visualSteerYaw, serves all wheels.
        KeptSteerTurn steerTurn;
        // The rotation is read when the adapter is built and the centre of mass at the first force
        // at a point, so nothing may move or turn the body while the adapter is in use.
        KeptBodyFrame frame;
        detail::KeptWheelMaterial keptMaterial;
        bool factorsKnown = false;
        scene_vehicle_car::SteeringTorqueFactors factors;

        Adapter(Steps& carSteps, CHmsDyna& carDyna, const CSceneVehicleCarTuning& carTuning, const LateralCurves& carCurves)
            : HandlingSteps(carSteps.car, carTuning), steps(carSteps), dyna(carDyna), tuning(carTuning),
              curves(carCurves), frame(carDyna)
        {
        }
        u32 WheelCount() const { return static_cast<u32>(steps.wheels.size()); }
        CSceneVehicleMaterial::SBlendableVals WheelMaterial(u32 w)
        {
            // The memo keeps the address of the values, so MaterialValsAt has to return a
            // reference that stays valid for the pass. Only the last material is held: wheels on
            // A, A, B, B cost two look-ups, wheels on A, B, A, B cost four.
            return keptMaterial.At(WheelState(w).contactMaterial,
                                   [this](EPlugSurfaceMaterialId id) { return &MaterialValsAt(id); });
        }
        void ApplySuspension(u32 w) { AddVehicleSuspensionForce(steps, dyna, tuning, w, frame); }
        void AddSuspensionForce(u32 w) { ApplySuspension(w); }
        void ApplyWheelContactSideForce(u32 w, const Request& request, int& slipFlag)
        {
            scene_vehicle_car::ApplyWheelContactSideForce<detail::NativeArithmetic>(*this, w, tuning, curves, request,
                                                                                   slipFlag, steerTurn);
        }
        void SelectReverseGear(const GmVec3& linearSpeed)
        {
            scene_vehicle_car::SelectReverseGear<detail::NativeArithmetic>(controls, engine, reverseGearSpeedThreshold,
                                                                           linearSpeed);
        }
        void ApplyWheelSteeringTorque(u32 w, const Request& request)
        {
            // The factors come from the request of the first wheel that asks and are then used for
            // the others, so every wheel must be given the same request.
            if (!factorsKnown) {
                factors = scene_vehicle_car::SteeringTorqueFactorsOf<detail::NativeArithmetic>(tuning, curves, request);
                factorsKnown = true;
            }
            scene_vehicle_car::ApplyWheelSteeringTorque(*this, w, tuning, curves, request, factors);
        }
        float ActiveTurboScale() const { return scene_vehicle_car::ActiveTurboScale(turbo); }
        float FreeWheelingDrive(float accel) const { return scene_vehicle_car::FreeWheelingDrive(turbo, accel); }
        CSceneVehicleCar::OpposingLongitudinalResult OpposingForce(const Material& material, float z,
                                                                   int slipFlag) const
        {
            return scene_vehicle_car::OpposingLongitudinalForce(controls, tuning, material, z, slipFlag);
        }
        CSceneVehicleCar::SSimulationWheel::SRealTimeState& Wheel(u32 w) { return WheelState(w); }
        void MarkAllWheelsSlipping() { scene_vehicle_car::MarkAllWheelsSlipping(*this); }
        float LimitLongitudinalForce(const Material& material, float z, float drive, float opposing) const
        {
            return scene_vehicle_car::LimitLongitudinalForce(tuning, reverseSpeedNorm, material, z, drive, opposing);
        }
        void AddCentralForce(const GmVec3& force) { AddVehicleCentralForce(steps, dyna, force, frame); }
        void AddTorque(const GmVec3& torque) { AddVehicleTorque(dyna, torque, frame); }
    };
    // Declared before the adapter, which keeps a reference to it; being destroyed in reverse
    // order, the adapter never outlives its curves. The true in LateralCurves means that reading
    // the drive curves switches them to constant interpolation.
    const LateralCurves curves{tuning, compiled.curves};
    Adapter adapter(car, dyna, tuning, curves);
    scene_vehicle_car::ComputeStandardLateralForces(adapter, tuning, curves, request, outSlipFlag, outSurfaceFeedback);
}

// ---- the slip-response model ----

// The car's handling steps with its forces put straight into its one corpus.
struct OptimizedCpuVehicleForceAccess::SlipResponseCar : CSceneVehicleCar::HandlingSteps {
    Steps& steps;
    CHmsDyna& dyna;
    // Works as in the lateral adapter: consecutive wheels on one material share a look-up.
    compiled_vehicle_forces_detail::KeptWheelMaterial keptMaterial;
    // Takes the body's rotation in the constructor, so the object has to be built after any change
    // of pose and dropped before the next.
    KeptBodyFrame frame;

    const CSceneVehicleCarTuning& tuning;

    SlipResponseCar(Steps& owner, CHmsDyna& ownerDyna, const CSceneVehicleCarTuning& carTuning)
        : HandlingSteps(owner.car, carTuning), steps(owner), dyna(ownerDyna), frame(ownerDyna), tuning(carTuning)
    {
    }
    CSceneVehicleMaterial::SBlendableVals WheelMaterial(u32 w)
    {
        return keptMaterial.At(WheelState(w).contactMaterial,
                               [this](EPlugSurfaceMaterialId id) { return &MaterialValsAt(id); });
    }
    void ApplySuspension(u32 w)
    {
        OptimizedCpuVehicleForceAccess::AddVehicleSuspensionForce(steps, dyna, tuning, w, frame);
    }
    void AddCentralForce(const GmVec3& force)
    {
        OptimizedCpuVehicleForceAccess::AddVehicleCentralForce(steps, dyna, force, frame);
    }
    void AddTorque(const GmVec3& torque) { OptimizedCpuVehicleForceAccess::AddVehicleTorque(dyna, torque, frame); }
};

void OptimizedCpuVehicleForceAccess::ComputeModel5(Steps& car, CHmsDyna& dyna,
                                                   const CSceneVehicleCarTuning& tuning, const Compiled& compiled,
                                                   const CSceneVehicleCar::LegacyForceRequest& request, u32 tick,
                                                   int& outSlipFlag, float& outSurfaceFeedback)
{
    // Water comes before the body's own forces, and the body learns only whether it was active.
    // The request is const and its currentForce was read earlier, so what the water adds to the
    // body does not show in it.
    const bool waterActive = car.ApplyWaterForces(request.currentForce) != 0;
    SlipResponseCar slipResponseCar(car, dyna, tuning);
    // The curves object is a temporary that lives until this call returns, so the rules must not
    // keep a reference to it. With false, both drive curves keep their own interpolation mode.
    scene_vehicle_car::ComputeSlipResponseForces<compiled_vehicle_forces_detail::NativeArithmetic>(
        slipResponseCar, tuning, compiled_vehicle_forces_detail::NativeHandlingCurves<false>{tuning, compiled.curves}, request,
        tick, waterActive, outSlipFlag, outSurfaceFeedback);
}

// ---- the covered models ----

namespace compiled_vehicle_forces_detail {

using Access = OptimizedCpuVehicleForceAccess;

// The standard body applies the suspension alone and reads no curve; the
// radius steering's curve rules answer an unbound curve as the tuning does.
constexpr Access::CompiledModel CompiledModels[] = {
    {CSceneVehicleCarHandlingModel_Standard,
     [](const CSceneVehicleCar&, const CSceneVehicleCarTuning& tuning) noexcept {
         // When HasStableEligibility asks, the table look-up has already matched the handling
         // value, so a standard car passes whatever curves it has bound.
         return tuning.handlingModel == CSceneVehicleCarHandlingModel_Standard;
     },
     false, nullptr, &Access::ComputeModel3},
    {CSceneVehicleCarHandlingModel_Lateral,
     [](const CSceneVehicleCar&, const CSceneVehicleCarTuning& tuning) noexcept {
         return Access::HasRequiredModel3Configuration(tuning);
     },
     false, nullptr, &Access::ComputeModel3},
    {CSceneVehicleCarHandlingModel_RadiusSteering,
     [](const CSceneVehicleCar&, const CSceneVehicleCarTuning& tuning) noexcept {
         return tuning.handlingModel == CSceneVehicleCarHandlingModel_RadiusSteering;
     },
     false, nullptr, &Access::ComputeModel4},
    {CSceneVehicleCarHandlingModel_SlipResponse,
     [](const CSceneVehicleCar&, const CSceneVehicleCarTuning& tuning) noexcept {
         return Access::HasRequiredModel5Configuration(tuning);
     },
     false, nullptr, &Access::ComputeModel5},
    {CSceneVehicleCarHandlingModel_GearedDrive, &Access::HasRequiredModel6Configuration, true,
     &Access::CanUseModel6CommonPath, &Access::ComputeModel6Compiled},
};

// The table by handling value, as the router looks a model up several
// times a force pass; null for a value no entry claims.
using CompiledModelsByValue = std::array<const Access::CompiledModel*, CSceneVehicleCarHandlingModel_GearedDrive + 1>;
// Built at compile time with one slot per handling value up to GearedDrive. An entry with a larger
// value would index past the array, which a constant expression does not allow, so the build fails
// until the size is raised. Of two entries with the same value the later would win.
constexpr CompiledModelsByValue CompiledModelByValue = [] {
    // The braces set every slot to null, and a slot no entry fills stays so; FindCompiledModel
    // relies on it.
    CompiledModelsByValue byValue{};
    // Bound by reference, so that the stored pointers lead to the table's own entries and not to
    // copies that end with the loop.
    for (const Access::CompiledModel& entry : CompiledModels) {
        byValue[entry.model] = &entry;
    }
    return byValue;
}();

}  // namespace compiled_vehicle_forces_detail

const OptimizedCpuVehicleForceAccess::CompiledModel*
OptimizedCpuVehicleForceAccess::FindCompiledModel(CSceneVehicleCarHandlingModel model) noexcept
{
    using compiled_vehicle_forces_detail::CompiledModelByValue;
    // Cast to an unsigned type so that one comparison covers both ends: a negative value becomes a
    // very large one and fails the same bound test.
    const auto value = static_cast<std::size_t>(model);
    return value < CompiledModelByValue.size() ? CompiledModelByValue[value] : nullptr;
}

// ---- the force computation ----

bool OptimizedCpuVehicleForceAccess::ComputeForcesPrefix(CSceneVehicleCar& vehicle, CHmsDyna& dyna, float dt,
                                                         const OptimizedCpuVehicleCollisionBoundsPlan* plan,
                                                         GmVec3& savedForce, GmVec3& savedImpulse,
                                                         GmVec3& integratedLinearSpeed)
{
    // For a caller that wants only the part up to the integration. It passes no compiled curves,
    // so the wheel steer angle is read from the tuning's curve.
    Steps car(vehicle);
    return ComputeForcesPrefix(car, dyna, dt, plan, nullptr, savedForce, savedImpulse, integratedLinearSpeed);
}

// True means the body was integrated and the force computation goes on; false means it ends here.
// The saved pair is handled in both cases, but integratedLinearSpeed is written only on true, so a
// caller must not read it after false.
inline bool OptimizedCpuVehicleForceAccess::ComputeForcesPrefix(
    Steps& car, CHmsDyna& dyna, float dt, const OptimizedCpuVehicleCollisionBoundsPlan* plan,
    const vantorel::simulation::OptimizedCpuCompiledVehicleCurves* curves, GmVec3& savedForce, GmVec3& savedImpulse,
    GmVec3& integratedLinearSpeed)
{
    // Comes first because the accumulators must start empty before any force of this pass is
    // added. They are cleared even when the pass then stops early.
    car.SaveAndClearAccumulatedFeedback(savedForce, savedImpulse);
    if (OnlyZeroesDynamics(car)) {
        // The car's own step sets each of the four through its item, whose
        // one corpus this is: the same zero turned to the world each time.
        if (car.car.HmsItem() != nullptr) {
            // Turning a zero is not idle work: a zero times a negative rotation term is -0, so a
            // component can come out as -0, and writing a plain zero could change its sign bit.
            const GmVec3 zero = dyna.LocalDirectionToWorld(GmVec3::Zero());
            dyna.SetLinearSpeed(zero);
            dyna.SetAngularSpeed(zero);
            dyna.SetForce(zero);
            dyna.SetTorque(zero);
        }
        return false;
    }
    // Otherwise the step only reads the body's speed, which the integration
    // reads again at once: the same operations, so the same flags.
    if (car.FakeContactsMayApply()) {
        // Done before the integration, so that the wheel steps and the later contact scans see
        // these contacts too.
        car.CreateFakeContacts();
    }
    // The active tuning is dereferenced without a test, so the car must have tunings and an active
    // one among them by now.
    IntegrateVehicle(car, dyna, *car.car.Tunings()->ActiveTuning(), dt, plan, curves, integratedLinearSpeed);
    return true;
}

// The entry for a whole pass. model6 and curves may each be null, which costs a fallback body or
// direct curve reads. reuseIntegratedLinearSpeed may be true only if nothing changes the body's
// speed or rotation between the integration and the request.
void OptimizedCpuVehicleForceAccess::ComputeForces(CSceneVehicleCar& vehicle, CHmsDyna& dyna, float dt,
                                                   const OptimizedCpuCompiledModel6Tuning* model6,
                                                   bool reuseIntegratedLinearSpeed,
                                                   const OptimizedCpuVehicleCollisionBoundsPlan* plan,
                                                   const vantorel::simulation::OptimizedCpuCompiledVehicleCurves* curves)
{
    Steps car(vehicle);
    GmVec3 savedForce;
    GmVec3 savedImpulse;
    GmVec3 integratedLinearSpeed;
    if (!ComputeForcesPrefix(car, dyna, dt, plan, curves, savedForce, savedImpulse, integratedLinearSpeed)) {
        return;
    }
    const CSceneVehicleCar::SIntegration& integration = car.integration;
    // Fetched anew rather than handed over from the prefix, since the wheel integration may have
    // notified an observer that changed the active tuning.
    const CSceneVehicleCarTuning& tuning = *car.car.Tunings()->ActiveTuning();

    // Read once, so that all later steps of the pass work with the same tick.
    const u32 tick = CSceneVehicleCar::ForceSteps::EngineTick();
    const int isGroundContact = car.car.IsGroundContact();
    car.UpdateDynaParamsForGroundContact(tuning, isGroundContact);
    // A car that does not integrate its wheels stops here, with its ground parameters updated but
    // without a handling body, feedback tail or the closing clears.
    if (!integration.integrateWheels) {
        return;
    }

    CSceneVehicleCar::LegacyForceRequest request;
    request.dt = dt;
    // Wheel integration leaves the body's speed alone unless the observer
    // it notifies changes it.
    request.linearSpeed = reuseIntegratedLinearSpeed ? integratedLinearSpeed
                                                     : dyna.WorldDirectionToLocal(dyna.GetLinearSpeed());
    // Stays 0 unless a handling body sets it, so the feedback tail gets a defined value on the
    // zero-speed branch as well.
    float surfaceFeedback = 0.0f;
    // Only the side and forward parts are removed, in the body's axes: (3, -1, 20) becomes (0, -1,
    // 0). This branch skips friction, the handling body, air control and turbo.
    if (integration.zeroHorizontalSpeed) {
        request.linearSpeed.x = 0.0f;
        request.linearSpeed.z = 0.0f;
        car.car.SetVehicleLinearSpeed(request.linearSpeed);
    } else {
        request.angularSpeed = dyna.WorldDirectionToLocal(dyna.GetAngularSpeed());
        // Read before the friction step, so whatever that step adds to the body is not part of
        // currentForce.
        request.currentForce = dyna.WorldDirectionToLocal(dyna.GetForce());
        // Reset on each pass through this branch, so no value left from an earlier pass reaches
        // the steps below.
        car.engine.lowSpeedFeedbackForce = 0.0f;
        car.ApplyFrictionForces(request.linearSpeed);
        // The slope, yaw, local speed and handling body come after this clamp, so they all work
        // with the same request speed.
        car.ClampLinearSpeed(request.linearSpeed);
        int hasGroundMaterial = 0;
        car.ComputeVehicleGroundMaterialVals(request.materialVals, hasGroundMaterial);
        request.hasGroundMaterial = hasGroundMaterial != 0;
        GetSlopeAdherence(tuning, request.currentForce, request.slopeAdherenceA, request.slopeAdherenceB);
        request.visualSteerYaw = ComputeVisualSteerYaw(car, tuning, request.linearSpeed);
        car.gearedDrive.localSpeed = request.linearSpeed;
        int modelSlipFlag = 0;
        // The lateral body is the default, as the reference's is for the
        // models it does not pick out.
        const CompiledModel* model = FindCompiledModel(tuning.handlingModel);
        // Two cases fall back to the lateral body: a handling value without an entry, and the
        // geared drive when model6 is null. The second look-up cannot give null, because the table
        // has a Lateral entry, and that entry needs no compiled tuning.
        if (model == nullptr || (model->usesCompiledTuning && model6 == nullptr)) {
            model = FindCompiledModel(CSceneVehicleCarHandlingModel_Lateral);
        }
        // The curve requirements are not tested again here, so a car sent to the lateral body as a
        // fallback may lack some of its curves; those read as 0.
        model->compute(car, dyna, tuning, Compiled{model6, curves}, request, tick, modelSlipFlag, surfaceFeedback);

        // Filled by the scan on the next line, then used by the side-speed step and by air
        // control, so the scan has to come before both.
        int hasSideSpeedKillContact = 0;
        const int hasAnyContact = car.ScanWheelSideSpeedKillContacts(hasSideSpeedKillContact);
        car.UpdateLowSpeedFeedback(tuning, hasAnyContact);
        car.KillSideSpeedForTaggedContact(tuning, hasSideSpeedKillContact, request.linearSpeed);
        car.ComputeAirControl(request.angularSpeed, tick, isGroundContact, hasSideSpeedKillContact);
        car.ApplySpecialContactResponse(tuning, request.currentForce, tick, isGroundContact);
        car.UpdateImpactStates(tuning);
        car.SetLastComputeForcesTick(tick);
        if (compiled_vehicle_forces_detail::TouchesTurboContact(car.wheels)) {
            car.ProcessTurboContacts(tuning, tick);
        }
        // Runs whether or not a turbo contact was found, since a turbo started earlier has to be
        // carried on after the wheels leave its surface.
        car.UpdateTurbo(tick);
        // Comes last in this branch, so a force it adds to the body is still part of the total the
        // feedback tail reads.
        car.car.OtherVehicleForces();
    }
    UpdateFeedbackTail(car, dyna, tuning, curves, dt, request.linearSpeed, savedForce, savedImpulse, surfaceFeedback);
    // The clears wait until the end because the feedback tail still asks for the wheels' ground
    // contact.
    car.ClearWheelContactScratch();
    car.ResetPerTickContactFeedback();
}
