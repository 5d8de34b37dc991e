#pragma once

#include "engine/core/Types.h"
#include "engine/physics/world/CHmsItem.h"
#include "simulation/optimized_cpu/OptimizedCpuBinary32Math.h"
#include "simulation/optimized_cpu/OptimizedCpuCompiledModel6Tuning.h"
#include "simulation/optimized_cpu/OptimizedCpuCompiledVehicleCurves.h"
#include "simulation/optimized_cpu/OptimizedCpuVehicleCollisionBoundsPlan.h"

#include <memory>

class CFuncKeysReal;
class CHmsCorpus;
class CHmsZoneDynamic;
class CPlugTree;
class CSceneVehicleCar;
class CSceneVehicleCarTuning;
class CSceneVehicleCarWheelSurfaceObserver;

// Per-run routing of the car's own forces. Once per car identity (car,
// item, tuning, collision tree) it decides whether the compiled force model
// covers the car and builds what that model needs; every tick and every
// force computation it re-checks, with pointer compares, that nothing it
// relied on changed. Any doubt sends the computation to the item's own
// callback, before anything is written.
class OptimizedCpuVehicleForceContext final {
public:
    OptimizedCpuVehicleForceContext() = default;
    OptimizedCpuVehicleForceContext(const OptimizedCpuVehicleForceContext&) = delete;
    OptimizedCpuVehicleForceContext& operator=(const OptimizedCpuVehicleForceContext&) = delete;

    // Before each native binary32 step (and finish-substep probe), with the
    // compute-forces callback the runtime enabled on the car's item.
    void BeginTick(CSceneVehicleCar& car, vantorel::simulation::OptimizedCpuBinary32MathPath mathPath,
                   const CHmsItem::CCallback* enabledComputeForcesCallback) noexcept;
    // When a run starts.
    void Reset() noexcept;

    // What the context compiled from the car's curves, handed from a run's
    // context to the next one's: a curve there with the same keys is taken
    // over after a compare instead of compiled again.
    struct Compilation {
        std::unique_ptr<vantorel::simulation::OptimizedCpuCompiledModel6Tuning> model6;
        vantorel::simulation::OptimizedCpuCompiledVehicleCurves curves;
    };
    Compilation ReleaseCompilation() noexcept;
    void AdoptCompilation(Compilation compilation) noexcept;

    bool IsTickEligible() const noexcept { return tickEligible_; }
    bool WouldUseSpecializationFor(const CHmsItem* item) const noexcept;
    // True when the compiled model computed the corpus's owner forces.
    bool TryComputeOwnerForces(CHmsCorpus* corpus, float dt);

    // The car's force computations since the run started: those the compiled
    // model made and those it left to the callback.
    struct Counts {
        u64 compiled = 0;
        u64 declined = 0;
    };
    const Counts& ForceComputationCounts() const noexcept { return counts_; }

private:
    // What the cached state belongs to.
    struct Identity {
        CSceneVehicleCar* car = nullptr;
        CHmsItem* item = nullptr;
        const CSceneVehicleCarTuning* tuning = nullptr;
        const CPlugTree* collisionTree = nullptr;
    };
    void BindIdentity(const Identity& identity, CSceneVehicleCarWheelSurfaceObserver* observer,
                      bool observerPreservesDynamics, const CHmsItem::CCallback* callback) noexcept;
    void ReleaseCompiled() noexcept;

    CSceneVehicleCar* car_ = nullptr;
    CHmsItem* item_ = nullptr;
    const CSceneVehicleCarTuning* tuning_ = nullptr;
    const CPlugTree* collisionTree_ = nullptr;
    CSceneVehicleCarWheelSurfaceObserver* wheelSurfaceObserver_ = nullptr;
    const CHmsItem::CCallback* canonicalCallback_ = nullptr;
    std::unique_ptr<vantorel::simulation::OptimizedCpuCompiledModel6Tuning> compiledModel6_;
    vantorel::simulation::OptimizedCpuCompiledVehicleCurves compiledCurves_;
    vantorel::simulation::OptimizedCpuVehicleCollisionBoundsPlan collisionBoundsPlan_;
    bool collisionBoundsPlanAttempted_ = false;
    bool wheelSurfaceObserverPreservesDynamics_ = true;
    bool stableEligible_ = false;
    bool tickEligible_ = false;
    Counts counts_;
};

// The zone's force pass of one corpus, as CHmsZoneDynamic::ComputeCorpusForces,
// with the owner forces offered to the compiled model first. The native
// binary32 steps call it in place of the zone's own pass.
void OptimizedCpuComputeCorpusForcesWithVehicleRouting(CHmsZoneDynamic& zone, CHmsCorpus* corpus, float dt,
                                                       OptimizedCpuVehicleForceContext& context);
// The pass's last part alone: the corpus's owner forces, from the compiled
// model where it covers the car, else from the owner's own callback.
void OptimizedCpuComputeOwnerForcesWithVehicleRouting(CHmsCorpus& corpus, float dt,
                                                      OptimizedCpuVehicleForceContext& context);

namespace vantorel::simulation {

// One curve evaluated with the compiled model's curve rules, for comparing
// with the reference curve lookup. Forcing constant interpolation leaves
// the curve in that mode.
float OptimizedCpuEvaluateVehicleCurveForDifferential(CFuncKeysReal& curve, float input, bool convertSpeedToKmh,
                                                      bool forceConstantInterpolation,
                                                      OptimizedCpuBinary32MathPath mathPath) noexcept;

}  // namespace vantorel::simulation
