#include "format/replay/ReplayFileReader.h"

#include "support/replay/ReplayWriter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

using namespace DodoFormat;

// A replay of 10 000 input events (a long run of steering), its map and a
// ghost of 600 samples: the whole decode, container to timeline.
void BM_ReadReplayBytes(benchmark::State& state)
{
    const u32 eventCount = static_cast<u32>(state.range(0));
    replaytest::GhostListSpec ghosts;
    ghosts.ghosts = {replaytest::StandardGhost(replaytest::StandardInputs(60000, eventCount), 600)};
    replaytest::ReplaySpec spec = replaytest::StandardReplay();
    spec.body.back() = replaytest::GhostsChunk(ghosts);
    const std::vector<u8> bytes = replaytest::BuildReplayFile(spec);

    for (auto _ : state) {
        ReplayFile file;
        if (ReadReplayBytes(bytes.data(), bytes.size(), &file) != ReplayFileReadError::Success) {
            state.SkipWithError("the replay did not decode");
            break;
        }
        benchmark::DoNotOptimize(file.InputTimeline().Events().data());
    }
    state.SetItemsProcessed(static_cast<s64>(state.iterations()) * eventCount);
    state.SetBytesProcessed(static_cast<s64>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadReplayBytes)->Arg(10000);

}  // namespace
