#include "engine/core/nod/CMwNodRef.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"

#include <benchmark/benchmark.h>

namespace {

// A search worker rewinds its car to a captured state for every candidate:
// capture into a clone it keeps, and restore from it.
CMwNodRef<CSceneVehicleCar> FourWheelCar()
{
    CMwNodRef<CSceneVehicleCar> car = MakeMwNod<CSceneVehicleCar>();
    car->SetWheelCount(4);
    return car;
}

void BM_CarCloneCaptureIntoKeptClone(benchmark::State& state)
{
    const CMwNodRef<CSceneVehicleCar> car = FourWheelCar();
    CSceneVehicleCar::RuntimeClone clone = car->CaptureRuntimeClone();
    for (auto _ : state) {
        car->CaptureRuntimeClone(clone);
        benchmark::DoNotOptimize(clone);
    }
}
BENCHMARK(BM_CarCloneCaptureIntoKeptClone);

void BM_CarCloneRestore(benchmark::State& state)
{
    const CMwNodRef<CSceneVehicleCar> car = FourWheelCar();
    const CSceneVehicleCar::RuntimeClone clone = car->CaptureRuntimeClone();
    for (auto _ : state) {
        car->RestoreRuntimeClone(clone);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CarCloneRestore);

}  // namespace
