#include "support/physics/RigidBodyScene.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

// One tick of a zone of free bodies in the dynamic collision group: forces,
// substeps and state copies for each, with nothing to collide with. The
// bodies fall at their terminal speed and spin undamped, so every tick does
// the same work (four substeps each).
void BM_PhysicsStep2FreeBodies(benchmark::State& state)
{
    const auto bodyCount = static_cast<int>(state.range(0));
    physicstest::RigidBodyScene scene;
    for (int i = 0; i < bodyCount; ++i) {
        physicstest::BodySpec spec = physicstest::DefaultBodySpec();
        spec.location.translation = {static_cast<float>(i % 16) * 4.0f, 100.0f, static_cast<float>(i / 16) * 4.0f};
        spec.params.angularDampingScale = 0.0f;
        spec.linearSpeed = {0.0f, -98.1f, 0.0f};
        spec.angularSpeed = {0.25f, 1.0f, -0.5f};
        scene.AddBody(spec);
    }
    for (auto _ : state) {
        scene.Step();
    }
    benchmark::DoNotOptimize(scene.bodies.front()->dyna.CurrentState().position);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * bodyCount);
}
BENCHMARK(BM_PhysicsStep2FreeBodies)->Arg(1)->Arg(16)->Arg(256);

}  // namespace
