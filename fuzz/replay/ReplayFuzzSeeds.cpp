#include "ReplayFuzzInput.h"

#include "support/replay/ChallengeWriter.h"
#include "support/replay/ReplayWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Writes the replay fuzzer's starting corpus: whole files and bodies of the
// writer's replays and maps, each behind the byte that names its kind.
namespace {

using namespace replaytest;

void Write(const std::filesystem::path& folder, const std::string& name, replayfuzz::InputKind kind,
           const std::vector<u8>& bytes)
{
    std::ofstream out(folder / name, std::ios::binary);
    const char first = static_cast<char>(kind);
    out.write(&first, 1);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<ReplaySpec> Replays()
{
    std::vector<ReplaySpec> replays = {StandardReplay(), StandardReplay(40)};

    GhostListSpec legacy;
    legacy.legacyChunk = true;
    legacy.ghosts = {StandardGhost(StandardInputs(), 3)};
    replays.push_back(StandardReplay());
    replays.back().body.back() = GhostsChunk(legacy);

    ChallengeSpec puzzle = StandardChallenge();
    puzzle.metadataChunks.push_back(PlayModeChunk(2));
    InputChunkSpec noInputs;
    GhostListSpec twoGhosts;
    twoGhosts.ghosts = {StandardGhost(noInputs, 0), StandardGhost(StandardInputs(500, 8), 2)};
    twoGhosts.ghosts[0].chunks.push_back(LegacyVehicleChunk({"American", "Speed", "Maker"}));
    replays.push_back(StandardReplay());
    replays.back().body.front() = MapChunk(BuildChallengeFile(puzzle));
    replays.back().body.back() = GhostsChunk(twoGhosts);

    InputChunkSpec scripted;
    scripted.durationMs = 400;
    scripted.actionNames = {"_FakeIsRaceRunning", "Gas", "_FakeFinishLine", "Respawn"};
    scripted.events = {{165535, 0, 1}, {165540, 1, AnalogData(-30000)}, {165700, 3, 1}, {165937, 2, 1}};
    GhostListSpec scriptedGhost;
    scriptedGhost.ghosts = {StandardGhost(scripted, 4)};
    replays.push_back(StandardReplay());
    replays.back().body.back() = GhostsChunk(scriptedGhost);
    return replays;
}

std::vector<ChallengeSpec> Challenges()
{
    ChallengeSpec skins = StandardChallenge();
    skins.blocks[0].flags |= 0x8000u;
    skins.blocks[0].skin = Words({3, 0x0309A000u, 7, 0xFACADE01u});
    skins.blocks[1].flags |= 0x8000u;
    skins.blocks[1].skin = Words({1});
    skins.parameters->lastChunkId = DodoFormat::GameIds::ChallengeParameters::TimeLimitChunk;
    ChallengeSpec bare = StandardChallenge();
    bare.collectors.reset();
    bare.parameters.reset();
    bare.metadataChunks.clear();
    bare.tailChunks.clear();
    return {StandardChallenge(), skins, bare};
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::filesystem::create_directories(folder);
    const std::vector<ReplaySpec> replays = Replays();
    for (std::size_t i = 0; i < replays.size(); ++i) {
        const std::string index = std::to_string(i);
        Write(folder, "replay-file-" + index, replayfuzz::InputKind::ReplayFile, BuildReplayFile(replays[i]));
        Write(folder, "replay-body-" + index, replayfuzz::InputKind::ReplayBody, EncodeReplayBody(replays[i]));
    }
    const std::vector<ChallengeSpec> challenges = Challenges();
    for (std::size_t i = 0; i < challenges.size(); ++i) {
        Write(folder, "challenge-body-" + std::to_string(i), replayfuzz::InputKind::ChallengeBody,
              EncodeChallengeBody(challenges[i]));
        Write(folder, "challenge-file-" + std::to_string(i), replayfuzz::InputKind::ReplayFile,
              BuildChallengeFile(challenges[i]));
    }
    return 0;
}
