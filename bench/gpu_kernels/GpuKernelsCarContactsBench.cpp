/*
 * Times the detection of contacts between a car and the static scene, once through the runtime's
 * collision capture and once through the kernels' DetectCarStaticContacts on the CPU. DrivingCar
 * prepares the common situation: it drives a synthetic run, keeps the live session for the first
 * way and encodes the same moment into a candidate record for the second. Both benchmarks build
 * their own DrivingCar, skip if it is not ready, and report the number of contacts, so that the
 * two results can be compared.
 */
#include "engine/core/execution/DeterministicExecutionScope.h"
#include "simulation/gpu_kernels/CarStaticContacts.h"
#include "simulation/gpu_kernels/SyntheticCudaScene.h"
#include "simulation/runtime/ReplaySimulationRuntime.h"
#include "simulation/runtime/gpu/BuildCudaHostStaticConfiguration.h"
#include "simulation/runtime/gpu/CudaCandidateStateConversion.h"
#include "support/installed_game/SyntheticReplayRun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace gpu_kernels_car_contacts_bench {

using namespace vantorel::simulation;
using namespace vantorel::simulation::gpu_kernels;

// The synthetic turning run three seconds in, the car on its wheels on the
// road: the reference runtime and the same state as a candidate's record.
struct DrivingCar {
    // Members are built in this order and destroyed in reverse, so the scope is open before the
    // game and the run exist and closes after both are gone. The run is likewise destroyed before
    // the game it was prepared from.
    dodo::simulation::DeterministicExecutionScope scope;
    std::unique_ptr<gametest::SyntheticInstalledGame> game = gametest::SyntheticInstalledGame::Create();
    std::optional<gametest::PreparedReplayRun> run;
    CudaHostScene scene;
    std::unique_ptr<CudaCandidateState> candidate = std::make_unique<CudaCandidateState>();
    std::vector<CudaVehicleCollisionShape> shapes;
    bool ready = false;

    DrivingCar()
    {
        run = gametest::PrepareReplayRun(*game,
                                         gametest::SyntheticReplayBytes(gametest::TurningCircuit(), gametest::TurningDrive()));
        scene = gpu_kernels_test::SyntheticCudaScene(*game, gametest::TurningCircuit().blocks).value_or(CudaHostScene{});
        const std::vector<ReplayControlTick>& ticks = run->plan.ticks;
        run->session->StartIncremental(run->definition, ticks.front(), run->validationSeed);
        // Runs 300 ticks from index 1, the session having been started with tick 0.
        run->session->AdvanceIncremental(ticks, 1, 300);
        const std::shared_ptr<const ReplaySimulationInstanceClone> clone = run->session->CaptureRuntimeClone();
        // The && keeps the encoder from dereferencing a null clone. On success the record in
        // candidate holds the same moment at which the session stands, and the benchmarks may use
        // it.
        ready = clone != nullptr && EncodeCudaCandidateState(*clone, run->validationSeed, 0, 0, 0, candidate.get()) ==
                                        CudaStateConversionResult::Success;
        CudaHostStaticConfiguration configuration;
        BuildCudaHostStaticConfiguration(run->definition, &configuration);
        shapes = configuration.collisionShapes;
        // The synthetic car's shapes are all roots: traversal order is enough.
        std::sort(shapes.begin(), shapes.end(), [](const auto& a, const auto& b) { return a.traversalOrder < b.traversalOrder; });
    }

    // The session hands out its runtime as const, but the capture is called through a mutable
    // reference, hence the cast.
    ReplaySimulationRuntime& Runtime() { return const_cast<ReplaySimulationRuntime&>(*run->session->Runtime()); }
};

// The optimized CPU backend's detection and sort, as the runtime's stage
// capture runs it (a fresh buffer each time).
void CarStaticContactsOptimizedCpu(benchmark::State& state)
{
    DrivingCar car;
    if (!car.ready) {
        state.SkipWithError("the synthetic run did not start");
        return;
    }
    std::size_t count = 0;
    for (auto _ : state) {
        // The returned vector is built anew in each iteration, so its allocation is part of the
        // measured time. An empty optional counts as no contacts.
        const std::optional<std::vector<GmCollision>> contacts = car.Runtime().CaptureCollisionReferenceForTesting();
        count = contacts ? contacts->size() : 0;
        benchmark::DoNotOptimize(count);
    }
    state.counters["contacts"] = static_cast<double>(count);
}
BENCHMARK(CarStaticContactsOptimizedCpu);

// The same detection as the GPU kernels run it, here on the CPU.
void CarStaticContactsHostAndDevice(benchmark::State& state)
{
    DrivingCar car;
    if (!car.ready) {
        state.SkipWithError("the synthetic run did not start");
        return;
    }
    // One limit for all four contact buffers below. CarContactStorage carries it once, so they
    // must keep the same size.
    const u32 capacity = cuda::collision::CollisionCapacity;
    // One pose, tree box and bound per collision shape; the kernel gets bare pointers, so the
    // sizes must follow the shape count.
    std::vector<GmIso4> poses(car.shapes.size());
    std::vector<GmBoxAligned> treeBoxes(car.shapes.size());
    std::vector<GmBoxAligned> bounds(car.shapes.size());
    std::vector<MeshContact> raw(capacity);
    std::vector<u32> rawShapes(capacity);
    std::vector<u32> rawSurfaces(capacity);
    std::vector<cuda::collision::CudaCollision> contacts(capacity);
    FlatStaticScene flat{car.scene.surfaces.data(),          car.scene.vertices.data(),
                         car.scene.triangles.data(),         car.scene.octreeCells.data(),
                         car.scene.accelerationCells.data(), {}};
    // The groups lie inside the flat scene as a fixed array and are copied, whereas the other
    // members point into car.scene, which must outlive flat. The source must not hold more groups
    // than that array.
    std::copy(car.scene.accelerationGroups.begin(), car.scene.accelerationGroups.end(), flat.accelerationGroups);
    const CudaVehicleState& vehicle = car.candidate->vehicle;
    const CarShapeSet shapes{{car.shapes.data(), static_cast<u32>(car.shapes.size()), vehicle.wheels.values,
                              vehicle.wheels.count},
                             poses.data(), treeBoxes.data(), bounds.data()};
    const CarContactStorage storage{raw.data(), rawShapes.data(), rawSurfaces.data(), contacts.data(), capacity};
    // The car's pose comes from the encoded record and is set once, so that the loop repeats one
    // identical query.
    GmIso4 location;
    location.Set(car.candidate->body.current.rotation, car.candidate->body.current.position);
    u32 count = 0;
    for (auto _ : state) {
        // The buffers from above are reused in each iteration, so the loop itself sets up no
        // storage, unlike the capture benchmark.
        count = DetectCarStaticContacts(location, shapes, flat, storage).count;
        benchmark::DoNotOptimize(count);
    }
    state.counters["contacts"] = count;
}
BENCHMARK(CarStaticContactsHostAndDevice);

}  // namespace gpu_kernels_car_contacts_bench
