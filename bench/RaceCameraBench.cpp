#include "engine/camera/EnvironmentConfig.h"
#include "engine/camera/RaceCameraEnvironmentFactory.h"
#include "format/camera/RaceCameraGbx.h"
#include "vantorel/camera/RaceCamera.h"

#include "support/camera/CameraFileWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace vantorel::camera;

// Every profile of the writer's distinct settings, the way the loader would
// assemble them.
RaceCameraEnvironment DistinctEnvironment()
{
    detail::EnvironmentConfig config;
    config.sourceName = "Bench.pak";
    config.race = cameratest::DistinctRaceConfig();
    config.race2 = cameratest::DistinctRace2Config();
    config.race3 = cameratest::DistinctRace3Config();
    return detail::RaceCameraEnvironmentFactory::Create(std::move(config));
}

// A car turning on a circle of 50 m at 30 m/s, steering and accelerating, one
// displayed frame of 16 ms after another.
RaceCameraVehicleState CircleFrame(std::uint32_t frame)
{
    const float angle = static_cast<float>(frame) * 0.0096f;
    RaceCameraVehicleState car;
    car.targetId = 1;
    car.timeMs = frame * 16u;
    car.transform.rotation = {std::cos(angle * 0.5f), 0.0f, std::sin(angle * 0.5f), 0.0f};
    car.transform.position = {50.0f * std::sin(angle), 0.0f, 50.0f * std::cos(angle)};
    car.linearSpeed = {30.0f * std::sin(angle), 0.0f, 30.0f * std::cos(angle)};
    car.signedSpeed = 30.0f;
    car.steering = 0.5f;
    car.accelerate = 1.0f;
    return car;
}

// The cost of one displayed frame of each profile's camera.
void BM_RaceCameraFrame(benchmark::State& state)
{
    RaceCameraSession session(DistinctEnvironment(), static_cast<RaceCameraProfile>(state.range(0)));
    session.Reset(CircleFrame(0));
    std::uint32_t frame = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(session.Evaluate({CircleFrame(frame), {}}));
        frame = (frame + 1) & 4095u;
        if (frame == 0) {
            session.Reset(CircleFrame(0));
            frame = 1;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_RaceCameraFrame)->ArgName("profile")->Arg(0)->Arg(1)->Arg(2);

// Reading one camera file of each profile, as the loader does per resource.
void BM_ParseRaceCameraGbx(benchmark::State& state)
{
    std::vector<std::uint8_t> bytes;
    switch (state.range(0)) {
    case 0:
        bytes = cameratest::BuildRaceCameraFile(cameratest::DistinctRaceConfig()).bytes;
        break;
    case 1:
        bytes = cameratest::BuildRace2CameraFile(cameratest::DistinctRace2Config()).bytes;
        break;
    default:
        bytes = cameratest::BuildRace3CameraFile(cameratest::DistinctRace3Config()).bytes;
        break;
    }
    for (auto _ : state) {
        detail::EnvironmentConfig config;
        std::string message;
        benchmark::DoNotOptimize(DodoFormat::ParseRaceCameraGbx(bytes.data(), bytes.size(), &config, &message));
        benchmark::DoNotOptimize(config);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ParseRaceCameraGbx)->ArgName("profile")->Arg(0)->Arg(1)->Arg(2);

}  // namespace
