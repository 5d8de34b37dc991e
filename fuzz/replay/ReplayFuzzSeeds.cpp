/*
 * Produces the seeds for the replay harness. Replays and Challenges describe variants as specs,
 * mostly a standard spec with some parts replaced, and QuenwickFuzzSeeds encodes each one both as
 * a whole file and as a bare body. Tagged then prefixes the kind byte that the harness strips off
 * again.
 */
#include "ReplayFuzzInput.h"

#include "support/replay/ChallengeWriter.h"
#include "support/replay/ReplayWriter.h"

#include "fuzz/support/SeedCorpus.h"

#include <vector>

// The replay fuzzer's starting corpus: whole files and bodies of the
// writer's replays and maps, each behind the byte that names its kind.
namespace {

using namespace replaytest;

// The enum values lie below KindCount, so the modulo in KindOf gives back the same kind.
fuzzseed::Seed Tagged(replayfuzz::InputKind kind, const std::vector<u8>& bytes)
{
    fuzzseed::Seed seed{static_cast<u8>(kind)};
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    return seed;
}

std::vector<ReplaySpec> Replays()
{
    std::vector<ReplaySpec> replays = {StandardReplay(), StandardReplay(40)};

    GhostListSpec legacy;
    legacy.legacyChunk = true;
    legacy.ghosts = {StandardGhost(StandardInputs(), 3)};
    replays.push_back(StandardReplay());
    // Replacing the last chunk relies on StandardReplay ending its body with the ghosts; likewise
    // the puzzle replay below expects the map chunk at the front.
    replays.back().body.back() = GhostsChunk(legacy);

    ChallengeSpec puzzle = StandardChallenge();
    puzzle.metadataChunks.push_back(PlayModeChunk(2));
    InputChunkSpec noInputs;
    GhostListSpec twoGhosts;
    // One replay carries a ghost without input events next to one that has them.
    twoGhosts.ghosts = {StandardGhost(noInputs, 0), StandardGhost(StandardInputs(500, 8), 2)};
    twoGhosts.ghosts[0].chunks.push_back(LegacyVehicleChunk({"American", "Speed", "Maker"}));
    replays.push_back(StandardReplay());
    replays.back().body.front() = MapChunk(BuildChallengeFile(puzzle));
    replays.back().body.back() = GhostsChunk(twoGhosts);

    InputChunkSpec scripted;
    scripted.durationMs = 400;
    scripted.actionNames = {"_FakeIsRaceRunning", "Gas", "_FakeFinishLine", "Respawn"};
    // The second number of an event indexes actionNames: 1 pairs the analog value with Gas, and 3
    // is Respawn. The events are in time order, not in the order of the names.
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
    // The flag bit is set together with the skin words, and the other flag bits of the block stay
    // as they were.
    skins.blocks[0].flags |= 0x8000u;
    skins.blocks[0].skin = Words({3, 0x0309A000u, 7, 0xFACADE01u});
    skins.blocks[1].flags |= 0x8000u;
    skins.blocks[1].skin = Words({1});
    skins.parameters->lastChunkId = DodoFormat::GameIds::ChallengeParameters::TimeLimitChunk;
    ChallengeSpec bare = StandardChallenge();
    // This leaves a map without collectors, parameters, metadata or tail chunks, so the reader
    // also meets a body where they are absent.
    bare.collectors.reset();
    bare.parameters.reset();
    bare.metadataChunks.clear();
    bare.tailChunks.clear();
    return {StandardChallenge(), skins, bare};
}

}  // namespace

std::vector<fuzzseed::Seed> QuenwickFuzzSeeds()
{
    std::vector<fuzzseed::Seed> seeds;
    for (const ReplaySpec& replay : Replays()) {
        seeds.push_back(Tagged(replayfuzz::InputKind::ReplayFile, BuildReplayFile(replay)));
        seeds.push_back(Tagged(replayfuzz::InputKind::ReplayBody, EncodeReplayBody(replay)));
    }
    for (const ChallengeSpec& challenge : Challenges()) {
        seeds.push_back(Tagged(replayfuzz::InputKind::ChallengeBody, EncodeChallengeBody(challenge)));
        seeds.push_back(Tagged(replayfuzz::InputKind::ReplayFile, BuildChallengeFile(challenge)));
    }
    // As many blocks as a map may hold: alike, they compress to a few
    // kilobytes (their plain body would set the fuzzer's input size).
    ChallengeSpec crowded = StandardChallenge();
    // 0x20000 is 131072 blocks; the added ones are copies of the second block.
    crowded.blocks.resize(0x20000, crowded.blocks[1]);
    seeds.push_back(Tagged(replayfuzz::InputKind::ReplayFile, BuildChallengeFile(crowded)));
    return seeds;
}
