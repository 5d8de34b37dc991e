#include "inputs/script/DebuggerInputScript.h"
#include "search/driver/RunSearch.h"
#include "support/installed_game/SyntheticInstalledGame.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace quenwick;

// The demo's turning circuit, driven by its hand-written drive, searched
// with random steering against the velocity target: every iteration
// simulates the 500 ticks from 1 s to the 6 s horizon.
constexpr double kTicksPerIteration = 500.0;

class DemoSearch {
public:
    static const DemoSearch& Get()
    {
        static const DemoSearch search;
        return search;
    }

    SearchRequest Request(std::uint32_t workers) const
    {
        SearchRequest request(game_->PacksDirectoryText(), replay_.string());
        request.backend = SearchBackend::MultiThreadedCpu;
        request.concurrency = workers;
        request.baseScriptEvents = ParseDebuggerInputScript(gametest::DriveScript(gametest::TurningDriveCommands())).events;
        return request;
    }

private:
    DemoSearch()
        : game_(gametest::SyntheticInstalledGame::Create()),
          replay_(game_->WriteReplay("TurningCircuit.Replay.Gbx", gametest::TurningCircuit(), gametest::TurningDrive()))
    {
    }

    std::unique_ptr<gametest::SyntheticInstalledGame> game_;
    std::filesystem::path replay_;
};

double SecondsOfRun(const SearchRequest& request, std::uint64_t iterations)
{
    // The application's callbacks read atomics.
    std::atomic<bool> stop{false};
    SearchRunControl control;
    control.stopRequested = [&] { return stop.load(std::memory_order_relaxed); };
    control.cancelRequested = [&] { return stop.load(std::memory_order_relaxed); };
    control.maximumIterations = iterations;
    control.sampleFinalBestRun = false;
    const auto start = std::chrono::steady_clock::now();
    const SearchResult result = RunSearch(request, &control);
    benchmark::DoNotOptimize(result.score.score);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Search iterations per second on N workers, each running a fixed share;
// the set-up (load, clones, baselines) is measured apart and taken out.
// The efficiency is the speed-up over one worker divided by N.
void BM_MultiThreadedSearchIterations(benchmark::State& state)
{
    static std::map<std::int64_t, double> iterationsPerSecondByWorkers;
    constexpr std::uint64_t kIterationsPerWorker = 48;
    const auto workers = static_cast<std::uint32_t>(state.range(0));
    const SearchRequest request = DemoSearch::Get().Request(workers);
    const std::uint64_t iterations = kIterationsPerWorker * workers;

    double setUp = SecondsOfRun(request, 0);
    for (int i = 0; i < 2; ++i) {
        setUp = std::min(setUp, SecondsOfRun(request, 0));
    }
    double searching = 0.0;
    for (auto _ : state) {
        const double seconds = std::max(SecondsOfRun(request, iterations) - setUp, 1e-9);
        state.SetIterationTime(seconds);
        searching += seconds;
    }
    const double perSecond = static_cast<double>(iterations * state.iterations()) / searching;
    iterationsPerSecondByWorkers[workers] = perSecond;
    state.counters["iterations/s"] = perSecond;
    state.counters["ticks/s"] = perSecond * kTicksPerIteration;
    state.counters["set-up_ms"] = setUp * 1000.0;
    if (const auto one = iterationsPerSecondByWorkers.find(1); one != iterationsPerSecondByWorkers.end()) {
        state.counters["efficiency"] = perSecond / (one->second * workers);
    }
}
BENCHMARK(BM_MultiThreadedSearchIterations)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
