#include "engine/physics/collision/CHmsCollisionZone.h"

#include "support/physics/SphereDropScene.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace {

constexpr int DropTicks = 200;

// The whole drop of the end-to-end case (fall, bounce, roll on the mesh),
// reported per tick; building the scene is not timed.
void BM_SphereDropTick(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<physicstest::SphereDropScene>();
        state.ResumeTiming();
        for (int tick = 0; tick < DropTicks; ++tick) {
            scene->Step();
        }
        benchmark::DoNotOptimize(scene->Ball().dyna.CurrentState().position);
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * DropTicks);
}
BENCHMARK(BM_SphereDropTick)->Unit(benchmark::kMicrosecond);

// One detection of the ball resting on the mesh: the static tree walk, the
// sphere-mesh queries and the merge of the sphere contacts.
void BM_SphereRestingDetection(benchmark::State& state)
{
    physicstest::SphereDropScene scene;
    for (int tick = 0; tick < 60; ++tick) {
        scene.Step();
    }
    CHmsCollisionManager::SZone& zone = scene.Scene().collisionZone;
    CHmsCollisionBuffer buffer;
    CHmsCorpus& ball = scene.Ball().corpus;
    zone.PrepareCollisions();
    for (auto _ : state) {
        buffer.Clear();
        zone.DetectCollisionsCorpus(buffer, ball);
        benchmark::DoNotOptimize(buffer.PhysicalCollisionCount());
    }
    state.counters["contacts"] = static_cast<double>(buffer.PhysicalCollisionCount());
}
BENCHMARK(BM_SphereRestingDetection);

}  // namespace
