/*
 * Chooses, for each force computation of a vehicle, between the compiled force bodies and the
 * corpus's own owner-force computation. BeginTick binds the car with its item, tuning and
 * collision tree, prepares the compiled data and sets the flag that gates the tick, so it has to
 * run before that tick's computations. TryComputeOwnerForces checks the binding again each time
 * and either computes the forces or returns false, upon which the routing functions call the
 * corpus's own computation. Compiled data can outlive a binding, but only detached. A separate
 * function at the end evaluates a single curve on either math path.
 */
#include "simulation/optimized_cpu/OptimizedCpuVehicleForceRouting.h"

#include "engine/core/funckeys/CFuncKeysReal.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsForceField.h"
#include "engine/physics/world/CHmsZoneDynamic.h"
#include "engine/solid/CPlugSolid.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"
#include "simulation/optimized_cpu/OptimizedCpuVehicleForceAccess.h"

#include <new>
#include <utility>

namespace vehicle_force_routing_detail {

using Access = OptimizedCpuVehicleForceAccess;

// Null when the item has no solid. BeginTick compares the result by address as part of the bound
// identity, so losing the tree counts as a change just as swapping it does.
const CPlugTree* CollisionTreeOf(const CHmsItem& item)
{
    const CPlugSolid* solid = item.Solid();
    return solid != nullptr ? solid->CollisionTree() : nullptr;
}

bool IsOwnedBy(const CHmsItem& item, const CSceneVehicleCar& car)
{
    return item.SceneMobilOwner() == static_cast<const CHmsItemOwner*>(&car);
}

}  // namespace vehicle_force_routing_detail

// Drops only the compiled tuning. The compiled curves stay, because BeginTick refreshes them for
// every handling model and not just for those that use this object.
void OptimizedCpuVehicleForceContext::ReleaseCompiled() noexcept
{
    compiledModel6_.reset();
}

// Everything decided for the previous identity goes with it; what was
// compiled is kept only for keys that prove equal.
void OptimizedCpuVehicleForceContext::BindIdentity(const Identity& identity,
                                                   CSceneVehicleCarWheelSurfaceObserver* observer,
                                                   bool observerPreservesDynamics,
                                                   const CHmsItem::CCallback* callback) noexcept
{
    car_ = identity.car;
    item_ = identity.item;
    tuning_ = identity.tuning;
    collisionTree_ = identity.collisionTree;
    wheelSurfaceObserver_ = observer;
    wheelSurfaceObserverPreservesDynamics_ = observerPreservesDynamics;
    canonicalCallback_ = callback;
    // A restarted run gives the same car the same keys again: the compiled
    // curves stay for a compare of the keys instead of a rebuild.
    if (compiledModel6_ != nullptr) {
        compiledModel6_->Detach();
    }
    compiledCurves_.Detach();
    // The plan holds raw pointers into the previous tree, so unlike the curves it cannot be kept
    // for a later compare.
    collisionBoundsPlan_.Clear();
    // Allows BeginTick one new build attempt for the new tree.
    collisionBoundsPlanAttempted_ = false;
    // Makes BeginTick ask HasStableEligibility again, since the old answer was for another car,
    // item, tuning or tree.
    stableEligible_ = false;
}

// Binds the empty identity, which detaches the compiled data without freeing it. The tick flag and
// the counters are cleared here because BindIdentity leaves them alone.
void OptimizedCpuVehicleForceContext::Reset() noexcept
{
    BindIdentity({}, nullptr, true, nullptr);
    tickEligible_ = false;
    counts_ = {};
}

OptimizedCpuVehicleForceContext::Compilation OptimizedCpuVehicleForceContext::ReleaseCompilation() noexcept
{
    // Moved out before Reset, which then finds a null compiledModel6_ and skips its detach. The
    // caller becomes the owner of both parts.
    Compilation compilation{std::move(compiledModel6_), std::move(compiledCurves_)};
    Reset();
    return compilation;
}

void OptimizedCpuVehicleForceContext::AdoptCompilation(Compilation compilation) noexcept
{
    // Clears the old binding first. Its detach reaches only the data held until now, so the
    // adopted data is detached separately below.
    Reset();
    compiledModel6_ = std::move(compilation.model6);
    compiledCurves_ = std::move(compilation.curves);
    // Followed again only once each curve's keys compared equal.
    if (compiledModel6_ != nullptr) {
        compiledModel6_->Detach();
    }
    compiledCurves_.Detach();
}

void OptimizedCpuVehicleForceContext::BeginTick(CSceneVehicleCar& car,
                                                vantorel::simulation::OptimizedCpuBinary32MathPath mathPath,
                                                const CHmsItem::CCallback* enabledComputeForcesCallback) noexcept
{
    using vehicle_force_routing_detail::Access;
    using vehicle_force_routing_detail::CollisionTreeOf;
    // Cleared before any test, so that each early return below leaves the tick to the corpus's own
    // computation.
    tickEligible_ = false;
    if (mathPath != vantorel::simulation::OptimizedCpuBinary32MathPath::X86Sse2
        || enabledComputeForcesCallback == nullptr || car.ArePhysicsUpdatesEnabled() == 0) {
        return;
    }
    CHmsItem* item = car.HmsItem();
    if (item == nullptr || item->CallbackGet(CHmsItem::ECallback_ComputeForces) != enabledComputeForcesCallback) {
        return;
    }
    const CSceneVehicleCarTuning* tuning = Access::ActiveTuning(car);
    const CPlugTree* collisionTree = CollisionTreeOf(*item);
    CSceneVehicleCarWheelSurfaceObserver* observer = Access::WheelSurfaceObserver(car);

    // Compared by address: one differing pointer out of the four is enough to rebind. The same car
    // with another tuning object, for instance, loses its plan and its eligibility too.
    if (&car != car_ || item != item_ || tuning != tuning_ || collisionTree != collisionTree_) {
        BindIdentity({&car, item, tuning, collisionTree}, observer, car.WheelSurfaceObserverPreservesDynamics(),
                     enabledComputeForcesCallback);
    } else if (canonicalCallback_ != enabledComputeForcesCallback) {
        // A callback swapped under the same identity keeps it ineligible
        // until the identity changes or the run restarts.
        return;
    } else if (observer != wheelSurfaceObserver_) {
        // A new observer alone does not disturb the plan, the curves or the eligibility; only the
        // two observer fields follow it.
        wheelSurfaceObserver_ = observer;
        wheelSurfaceObserverPreservesDynamics_ = car.WheelSurfaceObserverPreservesDynamics();
    }

    // A positive answer is kept until the next rebind, while a negative one is asked again on each
    // tick that gets this far.
    if (!stableEligible_) {
        stableEligible_ = Access::HasStableEligibility(car, item, tuning, mathPath);
    }
    if (stableEligible_ && !collisionBoundsPlanAttempted_) {
        // Set before the build, so a tree of an unsuitable shape is tried once per binding and not
        // on every tick. Without a usable plan the forces are still compiled, with a null plan
        // passed.
        collisionBoundsPlanAttempted_ = true;
        if (CPlugSolid* solid = item->Solid(); solid != nullptr && solid->CollisionTree() != nullptr) {
            collisionBoundsPlan_.TryBuild(*solid->CollisionTree());
        }
    }
    if (stableEligible_) {
        compiledCurves_.Refresh(*tuning, Access::Steps(car).vehicleStruct);
    }
    const Access::CompiledModel* model = stableEligible_ ? Access::FindCompiledModel(tuning->handlingModel) : nullptr;
    // Asked once: nothing below changes the car or its tuning.
    const bool configured = model != nullptr && model->hasRequiredConfiguration(car, *tuning);
    if (model != nullptr && model->usesCompiledTuning) {
        // For a model with compiled tuning, a missing configuration also withdraws the stable
        // eligibility, so the next tick starts again from HasStableEligibility. Other models
        // merely fail the final test and keep it.
        if (!configured) {
            ReleaseCompiled();
            stableEligible_ = false;
            return;
        }
        // Three outcomes: a tuning already followed is used as it is, a detached one is tried with
        // TryRebind, and one that fails this is released so that the block below builds a new one.
        if (compiledModel6_ != nullptr && !compiledModel6_->IsFor(*tuning) && !compiledModel6_->TryRebind(*tuning)) {
            ReleaseCompiled();
        }
        if (compiledModel6_ == nullptr) {
            // This function is noexcept, so a failed allocation has to arrive as null. That or a
            // failed build leaves the member empty and the tick ineligible, and the next tick may
            // try again.
            auto compiled = std::unique_ptr<vantorel::simulation::OptimizedCpuCompiledModel6Tuning>(
                new (std::nothrow) vantorel::simulation::OptimizedCpuCompiledModel6Tuning());
            if (compiled == nullptr || !compiled->TryBuild(*tuning)) {
                return;
            }
            compiledModel6_ = std::move(compiled);
        }
    }
    // The model pointer is dereferenced only after configured, which is true only for a non-null
    // model.
    tickEligible_ = stableEligible_ && vehicle_force_routing_detail::IsOwnedBy(*item, car) && configured
                    && (!model->usesCompiledTuning || compiledModel6_ != nullptr);
}

// Repeats the checks that could have changed since BeginTick, such as the observer, the active
// tuning or the callback. The tick flag must stay the first test, as car_ and item_ are null
// without a binding.
bool OptimizedCpuVehicleForceContext::WouldUseSpecializationFor(const CHmsItem* item) const noexcept
{
    using vehicle_force_routing_detail::Access;
    // An eligible tick has bound a car, its item and its tuning: only
    // BeginTick sets the flag, after binding them, and every unbinding
    // clears it.
    if (!tickEligible_ || item != item_ || car_->HmsItem() != item_ || !vehicle_force_routing_detail::IsOwnedBy(*item_, *car_)
        || Access::WheelSurfaceObserver(*car_) != wheelSurfaceObserver_ || car_->ArePhysicsUpdatesEnabled() == 0
        || Access::ActiveTuning(*car_) != tuning_) {
        return false;
    }
    const Access::CompiledModel* model = Access::FindCompiledModel(tuning_->handlingModel);
    const bool modelCovered =
        model != nullptr
        && (!model->usesCompiledTuning || (compiledModel6_ != nullptr && compiledModel6_->IsFor(*tuning_)));
    return modelCovered && item_->CallbackGet(CHmsItem::ECallback_ComputeForces) == canonicalCallback_;
}

bool OptimizedCpuVehicleForceContext::TryComputeOwnerForces(CHmsCorpus* corpus, float dt)
{
    using vehicle_force_routing_detail::Access;
    if (corpus == nullptr) {
        return false;
    }
    // Only the bound car's own computations count as declined.
    const auto decline = [&] {
        if (item_ != nullptr && corpus->Item() == item_) {
            ++counts_.declined;
        }
        return false;
    };
    // The compiled body writes to a single corpus's dynamics, so an item with two corpuses is
    // declined for both.
    if (!WouldUseSpecializationFor(corpus->Item()) || item_->CorpusCount() != 1 || item_->CorpusAt(0) != corpus
        || corpus->Dynamics() == nullptr) {
        return decline();
    }
    CHmsDyna& dyna = *corpus->Dynamics();
    // Covered: WouldUseSpecializationFor found the model.
    const Access::CompiledModel& model = *Access::FindCompiledModel(tuning_->handlingModel);
    // A car whose computation only zeroes its dynamics takes either path
    // alike; the common-path test would compute what the reference does not.
    if (!Access::OnlyZeroesDynamics(Access::Steps(*car_)) && model.canUseCommonPath != nullptr
        && !model.canUseCommonPath(*car_, dyna)) {
        return decline();
    }
    ++counts_.compiled;
    // The integrated linear speed is reused only if the observer is known to preserve the
    // dynamics. The plan is passed only when it is available for the bound tree, which takes at
    // least two leaves.
    Access::ComputeForces(*car_, dyna, dt, model.usesCompiledTuning ? compiledModel6_.get() : nullptr,
                          wheelSurfaceObserverPreservesDynamics_,
                          collisionBoundsPlan_.IsFor(collisionTree_) ? &collisionBoundsPlan_ : nullptr,
                          &compiledCurves_);
    return true;
}

void OptimizedCpuComputeCorpusForcesWithVehicleRouting(CHmsZoneDynamic& zone, CHmsCorpus* corpus, float dt,
                                                       OptimizedCpuVehicleForceContext& context)
{
    CHmsDyna* dyna = corpus != nullptr ? corpus->Dynamics() : nullptr;
    if (dyna == nullptr) {
        return;
    }
    dyna->ValidateDynamicState();
    // A kinematic body gets zero force and torque and returns before the owner forces, so neither
    // counter moves for it.
    if (corpus->Item() != nullptr && corpus->Item()->GetProperties().kinematicOnly) {
        dyna->SetForce(GmVec3::ZeroForComputeCorpusForces());
        dyna->SetTorque(GmVec3::ZeroForComputeCorpusForces());
        return;
    }
    const CHmsDynaParams& params = dyna->Parameters();
    const CHmsDyna::CHmsStateDyna& state = dyna->CurrentState();
    GmVec3 force = GmVec3::ZeroForComputeCorpusForces();
    // Field values are scaled by mass as well: with a forceScale of 2 and a mass of 3, a field
    // value of -10 adds -60. The damping below has its own scale and no mass factor.
    const float fieldScale = params.forceScale * params.mass;
    for (const CHmsForceField* field : zone.ForceFields()) {
        GmVec3 value;
        // A zero return means the field contributes nothing at this position, and value is then
        // not read.
        if (field->GetValue(state.position, value) != 0) {
            force.AddScaledForComputeCorpusForces(value, fieldScale);
        }
    }
    // The negated coefficient turns the speed into a force against the motion.
    force.AddScaledForComputeCorpusForces(state.linearSpeed, (-zone.LinearDampingCoef()) * params.linearDampingScale);
    // Stored before the owner forces run at the end; setting it after them would replace what they
    // had added.
    dyna->SetForce(force);
    // Without full angular dynamics the torque is left as it was, not zeroed.
    if (dyna->UsesFullAngularDynamics()) {
        GmVec3 torque = state.angularSpeed;
        torque.ScaleInPlaceForComputeCorpusForces((-zone.AngularDampingCoef()) * params.angularDampingScale);
        dyna->SetTorque(torque);
    }
    OptimizedCpuComputeOwnerForcesWithVehicleRouting(*corpus, dt, context);
}

void OptimizedCpuComputeOwnerForcesWithVehicleRouting(CHmsCorpus& corpus, float dt,
                                                      OptimizedCpuVehicleForceContext& context)
{
    // Exactly one of the two paths computes the forces: a declined attempt returns before
    // ComputeForces has been called.
    if (!context.TryComputeOwnerForces(&corpus, dt)) {
        corpus.ComputeOwnerForces(dt);
    }
}

namespace vantorel::simulation {

float OptimizedCpuEvaluateVehicleCurveForDifferential(CFuncKeysReal& curve, float input, bool convertSpeedToKmh,
                                                      bool forceConstantInterpolation,
                                                      OptimizedCpuBinary32MathPath mathPath) noexcept
{
    namespace math = native_vehicle_math;
    using vehicle_force_routing_detail::Access;
    // This changes the caller's curve and lasts beyond the call. With keys (0, 1) and (10, 3), an
    // input of 5 then gives 1, where blending would give 2.
    if (forceConstantInterpolation) {
        curve.SetInterpolation(CFuncKeysReal::Constant);
    }
    // Used only if convertSpeedToKmh is set: an input of 10 is then looked up at about 36,
    // otherwise at 10.
    const double kilometersPerHour =
        static_cast<double>(input) * static_cast<double>(SceneVehicleMath::SpeedKilometersPerHourScale);
    if (mathPath == OptimizedCpuBinary32MathPath::X86Sse2) {
        const float x = convertSpeedToKmh ? math::VehicleFromDouble<true>(kilometersPerHour) : input;
        return Access::EvaluateCurve<true>(curve, x);
    }
    const float x = convertSpeedToKmh ? math::VehicleFromDouble<false>(kilometersPerHour) : input;
    return Access::EvaluateCurve<false>(curve, x);
}

}  // namespace vantorel::simulation
