/*
 * Times the building of static visual batches on two kinds of scene. The first is a field of road
 * blocks, generated as replay bytes and loaded through a physics sandbox, whose batches then go on
 * into the ray-tracing data. The second is put together by hand from one square mesh and
 * overlapping clip instances, so it needs no game files. Both scenes are finished before the timed
 * loop starts and are only read inside it.
 */
#include "support/installed_game/SyntheticInstalledGame.h"
#include "viewer/batches/StaticVisualBatch.h"
#include "viewer/raytracing/RayTracingSceneData.h"

#include "vantorel/experimental/PhysicsSandbox.h"
#include "vantorel/validation/AssetSource.h"

#include <benchmark/benchmark.h>

#include <QtCore/QString>

#include <memory>
#include <vector>

namespace {

namespace sandbox = vantorel::experimental;

constexpr std::int32_t HorizonMs = 10000;

// Roads in rows of 32, on the ground and then on the layers above.
struct RoadFieldGame {
    std::unique_ptr<gametest::SyntheticInstalledGame> game;
    std::filesystem::path replay;
    std::vector<std::uint8_t> replayBytes;
};

// The file and the bytes are generated from the same field, block count and row length;
// RenderSceneOf loads the bytes.
RoadFieldGame MakeRoadField(std::uint32_t blocks)
{
    RoadFieldGame field{gametest::SyntheticInstalledGame::Create(), {}, {}};
    field.replay = field.game->WriteReplay("Field.Replay.Gbx", gametest::RoadField(blocks, 32));
    field.replayBytes = gametest::SyntheticReplayBytes(gametest::RoadField(blocks, 32));
    return field;
}

// The render scene of the field, as a load reads it from its sandbox.
sandbox::PhysicsSandboxRenderSceneHandle RenderSceneOf(const RoadFieldGame& field)
{
    // The scenario is passed as a pointer and a length into the field's own bytes, so the field
    // has to stay alive during the load.
    const std::vector<std::uint8_t>& bytes = field.replayBytes;
    sandbox::PhysicsSandboxOptions options;
    options.timelineMode = sandbox::PhysicsSandboxTimelineMode::Canonical;
    options.simulationHorizonMs = HorizonMs;
    auto created =
        sandbox::CreatePhysicsSandbox(vantorel::OpenInstalledPackDirectory(field.game->PacksDirectoryText()).Value(),
                                      options);
    // The creation result is tested first because Value() is needed to reach LoadScenario. Either
    // failure gives a null handle, which the caller must check before it dereferences the scene.
    if (!created || !created.Value().LoadScenario({bytes.data(), bytes.size()}, {"field"})) {
        return nullptr;
    }
    return created.Value().ReadRenderScene().Value();
}

// The batches and the ray-tracing buffers of that map alone.
void BM_StaticVisualBatchesAndRayTracing(benchmark::State& state)
{
    const RoadFieldGame field = MakeRoadField(1000);
    const sandbox::PhysicsSandboxRenderSceneHandle scene = RenderSceneOf(field);
    if (scene == nullptr) {
        state.SkipWithError("the field did not load");
        return;
    }
    for (auto _ : state) {
        // Batches are rebuilt on every pass, so the time reported is the sum of both builds.
        quenwick::viewer::StaticVisualBuildResult built = quenwick::viewer::buildStaticVisualBatches(*scene);
        benchmark::DoNotOptimize(quenwick::viewer::buildRayTracingSceneData(built.batches));
    }
}
BENCHMARK(BM_StaticVisualBatchesAndRayTracing)->Unit(benchmark::kMillisecond);

// Grass clips cut into 4 m cells, each later clip losing what the ones
// before cover: a square of side cells x 4 m, placed `clips` times, shifted
// by half a cell each time.
void BM_GrassClipTiling(benchmark::State& state)
{
    // The argument counts cells along one edge: 16 gives a 64 m square of 256 cells, 64 gives a
    // 256 m square of 4096 cells.
    const auto side = static_cast<float>(state.range(0)) * 4.0f;
    sandbox::PhysicsSandboxRenderScene scene;
    sandbox::PhysicsSandboxRenderMesh mesh;
    mesh.hasNormals = true;
    mesh.hasUv0 = true;
    for (const auto& corner : {std::array<float, 2>{0, 0}, {0, side}, {side, side}, {side, 0}}) {
        sandbox::PhysicsSandboxRenderVertex vertex;
        vertex.position = {corner[0], 0.0f, corner[1]};
        vertex.normal = {0.0f, 1.0f, 0.0f};
        mesh.vertices.push_back(vertex);
    }
    // Both triangles share the diagonal from corner 0 to corner 2. In this order their cross
    // product points up the y axis, in agreement with the vertex normals.
    mesh.indices = {0, 1, 2, 0, 2, 3};
    // The bounds are set by hand and have to follow the corners above if the square changes.
    mesh.boundsMax = {side, 0.0f, side};
    scene.meshes.push_back(mesh);
    sandbox::PhysicsSandboxRenderMaterial grass;
    grass.surfaceMaterialId = 2;
    scene.materials.push_back(grass);
    for (int clip = 0; clip < 4; ++clip) {
        sandbox::PhysicsSandboxRenderInstance instance;
        instance.purpose = sandbox::PhysicsSandboxScenePurpose::Clip;
        instance.provenance.blockName = "VudirizGrassClip";
        // The clips start at x = 0, 2, 4 and 6 m, so every second one straddles the cell borders.
        // With a 64 m side, the second clip spans 2 to 66 m and only its last 2 m are not already
        // under the first.
        instance.worldTransform.translation.x = 2.0f * static_cast<float>(clip);
        scene.instances.push_back(instance);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(quenwick::viewer::buildStaticVisualBatches(scene));
    }
}
BENCHMARK(BM_GrassClipTiling)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace
