#include "support/vehicle/CarOnGroundScene.h"

#include <benchmark/benchmark.h>

namespace {

// One force computation of a driven car standing on its wheels, for each
// handling model, rewound to the same state before every computation.
void BM_CarComputeForces(benchmark::State& state)
{
    vehicletest::CarOnGroundScene world;
    world.MakeDrivable(static_cast<CSceneVehicleCarHandlingModel>(state.range(0)));
    for (u32 tick = 0; tick < 5; ++tick) {
        world.Car().ApplyControlInput({1.0f, 0.0f, 0.3f});
        world.StepAt(tick * 10);
    }
    const CSceneVehicleCar::RuntimeClone car = world.Car().CaptureRuntimeClone();
    const CHmsDyna::RuntimeClone body = world.Body().dyna.CaptureRuntimeClone();
    for (auto _ : state) {
        world.Car().ComputeForces(0.01f);
        benchmark::DoNotOptimize(world.Body().dyna.GetForce());
        world.Car().RestoreRuntimeClone(car);
        world.Body().dyna.RestoreRuntimeClone(body);
    }
}
BENCHMARK(BM_CarComputeForces)
    ->Arg(CSceneVehicleCarHandlingModel_Lateral)
    ->Arg(CSceneVehicleCarHandlingModel_RadiusSteering)
    ->Arg(CSceneVehicleCarHandlingModel_SlipResponse)
    ->Arg(CSceneVehicleCarHandlingModel_GearedDrive);

}  // namespace
