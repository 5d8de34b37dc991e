#include "support/installed_game/SyntheticInstalledGame.h"
#include "support/validation/SimulatedGhostReplay.h"
#include "vantorel/validation/ReplayValidation.h"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace vantorel;

// One validation of the synthetic game's drive to the finish, its ghost
// written from our own run so that every sample is compared: decoding, the
// map's preload, the definition and the whole run, with the context's pack
// caches already filled by a first validation.
void BM_ValidateSyntheticDrive(benchmark::State& state)
{
    const auto game = gametest::SyntheticInstalledGame::Create();
    const ValidationOptions options{100, 10, 2600, SimulationBackend::Reference};
    validationtest::GhostReplay drive;
    drive.inputs = gametest::SyntheticDriveInputs();
    drive.raceTimeMs = gametest::SyntheticDriveRaceTimeMs;
    const std::vector<u8> bytes =
        validationtest::GhostReplayBytes(validationtest::MatchingGhostReplay(*game, drive, options));
    Result<AssetSource> source = OpenInstalledPackDirectory(game->PacksDirectoryText());
    if (!source) {
        state.SkipWithError(source.Error().diagnostic.c_str());
        return;
    }
    ValidationContext context = std::move(CreateValidationContext(std::move(source).Value())).Value();
    const ReplayIdentity identity{"Synthetic.Replay.Gbx"};
    const auto validate = [&] { return ValidateReplay(context, {bytes.data(), bytes.size()}, identity, options); };
    const Result<ValidationReport> first = validate();
    if (!first) {
        state.SkipWithError(first.Error().diagnostic.c_str());
        return;
    }
    for (auto _ : state) {
        Result<ValidationReport> report = validate();
        benchmark::DoNotOptimize(report);
    }
    state.SetLabel("status " + std::to_string(static_cast<unsigned>(first.Value().status)));
}
BENCHMARK(BM_ValidateSyntheticDrive)->Unit(benchmark::kMillisecond);

}  // namespace
