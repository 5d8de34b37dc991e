/*
 * Times the reference vehicle force computation against the compiled one on a single routed car
 * scene. The scene is tuned, set driving, put on the ground and given controls, and only then is
 * its state captured. Each callback computes forces, reads them from the body and rewinds, so
 * neither form starts from what the other left behind.
 */
#include "OptimizedCpuComparison.h"

#include "engine/core/execution/DeterministicExecutionScope.h"
#include "simulation/optimized_cpu/OptimizedCpuCompiledModel6Tuning.h"
#include "simulation/optimized_cpu/OptimizedCpuVehicleForceAccess.h"

#include "simulation/optimized_cpu/CompiledForceScene.h"

#include <benchmark/benchmark.h>

namespace {

// One force computation of a driven, steering car on its four wheels:
// the reference computation against the compiled one, per handling model,
// both rewound to the same state before every call.
void BM_CompiledVehicleForcesAgainstReference(benchmark::State& state)
{
    using compiled_force_test::RoutedCarScene;
    const dodo::simulation::DeterministicExecutionScope scope;
    const auto model = static_cast<CSceneVehicleCarHandlingModel>(state.range(0));
    RoutedCarScene scene;
    compiled_force_test::Tune(scene, {model});
    scene.car->UpdateParamsFromTuning();
    compiled_force_test::StartDriving(scene, {1.0f, 0.0f, 14.0f});
    compiled_force_test::TouchGround(scene);
    scene.SetControls(1.0f, 0.0f, 0.4f);
    vantorel::simulation::OptimizedCpuCompiledModel6Tuning model6;
    // Only the geared-drive model needs compiled curves. For the lateral model TryBuild is not
    // called and the compiled form gets a null tuning pointer.
    const bool geared = model == CSceneVehicleCarHandlingModel_GearedDrive;
    if (geared && !model6.TryBuild(scene.tuning)) {
        state.SkipWithError("the geared-drive curves did not compile");
        return;
    }
    // Car and body are captured separately because the forces land in the body while the car holds
    // its own state; restoring just one would let calls drift apart.
    const CSceneVehicleCar::RuntimeClone car = scene.car->CaptureRuntimeClone();
    const CHmsDyna::RuntimeClone body = scene.body.dyna.CaptureRuntimeClone();
    const auto rewind = [&] {
        scene.car->RestoreRuntimeClone(car);
        scene.body.dyna.RestoreRuntimeClone(body);
    };
    optimized_cpu_bench::CompareForms(
        state, 64,
        [&](std::size_t) {
            scene.car->ComputeForces(0.01f);
            benchmark::DoNotOptimize(scene.body.dyna.GetForce());
            rewind();
        },
        [&](std::size_t) {
            OptimizedCpuVehicleForceAccess::ComputeForces(*scene.car, scene.body.dyna, 0.01f,
                                                          geared ? &model6 : nullptr, true, nullptr);
            benchmark::DoNotOptimize(scene.body.dyna.GetForce());
            rewind();
        });
}
// UseManualTime makes the library report the time handed to it through the state, not its own
// measurement of the loop.
BENCHMARK(BM_CompiledVehicleForcesAgainstReference)
    ->Arg(CSceneVehicleCarHandlingModel_Lateral)
    ->Arg(CSceneVehicleCarHandlingModel_GearedDrive)
    ->UseManualTime();

}  // namespace
