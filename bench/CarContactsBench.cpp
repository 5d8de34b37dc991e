#include "support/vehicle/CarOnGroundScene.h"

#include <benchmark/benchmark.h>

namespace {

// One physics step of a car set down on the ground (detection, the car's
// absorption of its four wheel contacts, the state sample after them), then
// the rewind to the start that a search does for every candidate.
void BM_CarOnGroundStepAndRewind(benchmark::State& state)
{
    vehicletest::CarOnGroundScene world;
    const CSceneVehicleCar::RuntimeClone start = world.Car().CaptureRuntimeClone();
    const CHmsDyna::RuntimeClone body = world.Body().dyna.CaptureRuntimeClone();
    for (auto _ : state) {
        world.Step();
        world.Car().RestoreRuntimeClone(start);
        world.Body().dyna.RestoreRuntimeClone(body);
    }
}
BENCHMARK(BM_CarOnGroundStepAndRewind);

}  // namespace
