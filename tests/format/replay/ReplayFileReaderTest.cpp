/*
 * Builds replay and map files in memory and checks what ReadReplayBytes and ReadChallengeBytes
 * decode from them, or which error they give back. Most refusals start from the standard replay,
 * with one container field, body chunk or byte changed before or after encoding, so that the
 * change alone explains the error. Several tests pass in an already decoded ReplayFile and look at
 * it after the failure, because a refused read has to leave the old content in place. Limits are
 * tested on both sides where the code allows it, for instance a ghost chunk as the 64th and as the
 * 65th of the body.
 */
#include "format/replay/ReplayFileReader.h"

#include "support/replay/ReplayWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace replay_file_reader_test {

using namespace DodoFormat;

using namespace replaytest;
using Error = ReplayFileReadError;

// Without an output the result goes into a scratch file, because a null output is itself an
// invalid request and would hide the error under test.
ReplayFileReadError Read(const std::vector<u8>& bytes, ReplayFile* out = nullptr)
{
    ReplayFile scratch;
    return ReadReplayBytes(bytes.data(), bytes.size(), out != nullptr ? out : &scratch);
}

ReplayFileReadError Read(const ReplaySpec& spec)
{
    return Read(BuildReplayFile(spec));
}

// Writes the value in place with the least significant byte first, so 0x01020304 becomes 04 03 02
// 01. There is no bounds check: offset + 4 must not exceed the size of the vector.
void PatchU32(std::vector<u8>& bytes, std::size_t offset, u32 value)
{
    for (u32 i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<u8>(value >> (8 * i));
    }
}

// A file that decodes, so each test can tell the output was left alone.
ReplayFile DecodedStandardReplay()
{
    ReplayFile file;
    // ASSERT_EQ cannot be used in a function that returns a value, so a failed read is recorded as
    // a failure here and the file is returned all the same.
    EXPECT_EQ(Read(BuildReplayFile(StandardReplay()), &file), Error::Success);
    return file;
}

TEST(ReadReplayBytes, DecodesTheStandardReplay)
{
    const ReplayFile file = DecodedStandardReplay();

    const CGameCtnReplayMapInput& map = file.MapInput();
    EXPECT_EQ(map.Size().x, 32u);
    EXPECT_EQ(map.Size().y, 40u);
    EXPECT_EQ(map.Size().z, 32u);
    EXPECT_EQ(map.DefaultCollection().Name(), "Vudiriz");
    EXPECT_EQ(map.DecorationMood().Name(), "Day");
    EXPECT_EQ(map.DecorationCollection().Name(), "Vudiriz");
    EXPECT_EQ(map.DecorationAuthor().Name(), "Maker");
    // This has to be an assertion that ends the test, since the lines after it index the blocks.
    ASSERT_EQ(map.BlockCount(), 3u);
    const CGameCtnReplayMapInputBlock& turn = map.Blocks()[1];
    EXPECT_EQ(turn.Id().Ordinal(), 1u);
    EXPECT_EQ(turn.Identifier().Name(), "RoadTurn");
    EXPECT_EQ(turn.Collection().Name(), "Vudiriz");
    EXPECT_EQ(turn.Direction(), ECardinalDir::East);
    // The size above has the same x and z, so it cannot show swapped axes; 4, 5 and 6 can.
    EXPECT_EQ(turn.Coordinate().x, 4u);
    EXPECT_EQ(turn.Coordinate().y, 5u);
    EXPECT_EQ(turn.Coordinate().z, 6u);
    EXPECT_EQ(turn.Placement(), BlockPlacementState::Create(1, 1, BlockMobilFamily::Air, true, false,
                                                            BlockPlacementSource::Primary));
    // The missing second argument is an absent value, not zero, and has to survive decoding as
    // such.
    EXPECT_EQ(map.Blocks()[2].Placement(), BlockPlacementState::Create(2, std::nullopt, BlockMobilFamily::Ground,
                                                                       false, false, BlockPlacementSource::Secondary));

    const ReplayChallengeMetadata& metadata = file.ChallengeMetadata();
    EXPECT_EQ(metadata.mapName, "Quenwick Test");
    EXPECT_EQ(metadata.vehicle, (ReplayIdent{"VudirizCar", "Vudiriz", "Maker"}));
    EXPECT_EQ(metadata.playMode, EChallengePlayMode::Race);
    EXPECT_EQ(metadata.stuntsTimeLimitMs, 45000u);
    EXPECT_TRUE(metadata.isLapRace);
    EXPECT_EQ(metadata.lapCount, 3u);
    ASSERT_EQ(metadata.collectors.size(), 2u);
    EXPECT_EQ(metadata.collectors[1].identifier, (ReplayIdent{"Rocks", "", "Maker"}));
    EXPECT_EQ(metadata.collectors[0].count, 4u);

    EXPECT_EQ(file.VehicleIdentifier(), (ReplayIdent{"VudirizCar", "Vudiriz", "Maker"}));
    EXPECT_TRUE(file.HasValidationInput());
    EXPECT_EQ(file.GhostChunkVersion(), (ReplayGhostChunkVersion{true, true, false}));

    const ReplayInputTimeline& timeline = file.InputTimeline();
    EXPECT_EQ(timeline.Metadata().durationMs, 1230u);
    EXPECT_EQ(timeline.Metadata().validationSeed, 0x5EEDu);
    EXPECT_EQ(timeline.Metadata().raceTimeMs, 1230u);
    // An absent result is not a zero: both fields must stay without a value here.
    EXPECT_FALSE(timeline.Metadata().respawnCount.has_value());
    EXPECT_FALSE(timeline.Metadata().stuntScore.has_value());
    EXPECT_EQ(timeline.Provenance(), ReplayInputProvenance::Unmarked);
    using Kind = ReplayInputActionKind;
    // Brake is defined but has no event below, so this list cannot be derived from the events.
    EXPECT_EQ(timeline.DefinedActions(),
              (std::vector<Kind>{Kind::RaceRunning, Kind::Accelerate, Kind::Steer, Kind::FinishLine, Kind::Brake}));
    const auto press = ReplayInputActionValue::Switch(ReplayInputSwitchState::Pressed);
    // Event times are offset by 100000: the finish at 101230 lies 1230 ms after the start, which
    // is the duration checked above. The steering events fall on a quarter, a half and three
    // quarters of it, rounded down to 307, 615 and 922.
    EXPECT_EQ(timeline.Events(), (std::vector<ReplayInputEvent>{
                                     {100000, Kind::RaceRunning, press},
                                     {100000, Kind::Accelerate, press},
                                     {100307, Kind::Steer, ReplayInputActionValue::Analog(0)},
                                     {100615, Kind::Steer, ReplayInputActionValue::Analog(-977)},
                                     {100922, Kind::Steer, ReplayInputActionValue::Analog(1954)},
                                     {101230, Kind::FinishLine, press},
                                 }));

    const ReplayGhostTrajectory& trajectory = file.GhostTrajectory();
    EXPECT_EQ(trajectory.SamplePeriodMs(), 100u);
    ASSERT_EQ(trajectory.SampleCount(), 10u);
    EXPECT_EQ(trajectory.PositionAt(9).x, 18.0f);
    EXPECT_EQ(trajectory.PositionAt(9).y, 9.5f);
    EXPECT_EQ(trajectory.PositionAt(9).z, -0.25f);
    // Total bytes first, then bytes per sample: 10 samples of 61 bytes are 610.
    EXPECT_EQ(file.GhostStateSize(), (ReplayGhostStateSize{610, 61}));
}

// Each call spoils one argument and keeps the other two valid, so every check has to work by
// itself.
TEST(ReadReplayBytes, RefusesARequestWithoutDataOrOutput)
{
    const std::vector<u8> bytes = BuildReplayFile(StandardReplay());
    ReplayFile file;
    EXPECT_EQ(ReadReplayBytes(nullptr, bytes.size(), &file), Error::InvalidRequest);
    EXPECT_EQ(ReadReplayBytes(bytes.data(), 0, &file), Error::InvalidRequest);
    EXPECT_EQ(ReadReplayBytes(bytes.data(), bytes.size(), nullptr), Error::InvalidRequest);
    EXPECT_EQ(ReplayFileReadErrorName(Error::InvalidRequest), "invalid request");
}

TEST(ReadReplayBytes, AcceptsTheOlderReplayClassesAndHeaderVersions)
{
    // The older classes and the versions are varied separately, with everything else left as in
    // the standard replay.
    for (const u32 classId : {0x03093000u, 0x2403F000u, 0x2407E000u}) {
        ReplaySpec spec = StandardReplay();
        spec.container.classId = classId;
        EXPECT_EQ(Read(spec), Error::Success) << std::hex << classId;
    }
    // These are the accepted ends of the range and what lies between; versions 2 and 7 are refused
    // in the next test.
    for (const u16 version : {3, 4, 5, 6}) {
        ReplaySpec spec = StandardReplay();
        spec.container.version = version;
        EXPECT_EQ(Read(spec), Error::Success) << version;
    }
}

TEST(ReadReplayBytes, RefusesContainersThatAreNoReplay)
{
    // The change is made before encoding, so the rest of the file is still written consistently
    // around the altered field.
    const auto withContainer = [](auto change) {
        ReplaySpec spec = StandardReplay();
        change(spec.container);
        return BuildReplayFile(spec);
    };
    using Container = gbxtest::CompressedGbxSpec;
    std::vector<std::pair<const char*, std::vector<u8>>> cases = {
        {"a map", withContainer([](Container& c) { c.classId = 0x03043000u; })},
        {"format E", withContainer([](Container& c) { c.format = "BUCE"; })},
        {"uncompressed", withContainer([](Container& c) { c.format = "BUUR"; })},
        {"version 2", withContainer([](Container& c) { c.version = 2; })},
        {"version 7", withContainer([](Container& c) { c.version = 7; })},
        {"4097 header chunks", withContainer([](Container& c) {
             // Only the count is written, with no index entries after it.
             gbxtest::ChunkWriter userData;
             userData.U32(4097);
             c.userDataOverride = userData.Data();
         })},
        {"user data below 4 bytes", withContainer([](Container& c) { c.userDataOverride = std::vector<u8>{0, 0, 0}; })},
        {"header chunk past the user data", withContainer([](Container& c) {
             // The index still announces three bytes for the chunk, but the last one is removed,
             // so the chunk ends one byte beyond the user data.
             c.userDataOverride = gbxtest::EncodeHeaderChunks({{0x03093000u, {1, 2, 3}}});
             c.userDataOverride->pop_back();
         })},
        {"index larger than the user data", withContainer([](Container& c) {
             gbxtest::ChunkWriter userData;
             // The index announces one entry and ends after the first word of that entry.
             userData.U32(1).U32(0x03093000u);
             c.userDataOverride = userData.Data();
         })},
        {"zero uncompressed size", withContainer([](Container& c) { c.uncompressedSizeOverride = 0; })},
        {"zero compressed size", withContainer([](Container& c) { c.compressedSizeOverride = 0; })},
        {"compressed bytes past the end", withContainer([](Container& c) { c.compressedSizeOverride = 1u << 20; })},
    };
    std::vector<u8> magic = BuildReplayFile(StandardReplay());
    magic[1] = 'C';
    cases.emplace_back("magic", magic);
    std::vector<u8> cut = BuildReplayFile(StandardReplay());
    // Cutting the finished file leaves its fields as they were, so the reader meets the end of the
    // data before it has all it needs.
    cut.resize(28);
    cases.emplace_back("28 bytes", cut);
    std::vector<u8> userDataBeyondFile = BuildReplayFile(StandardReplay());
    // Offset 13 holds the user data size, after 3 bytes of magic, 2 of version, 4 of format and 4
    // of class id. The user data starts at 17, so a size equal to that of the whole file must run
    // past its end.
    PatchU32(userDataBeyondFile, 13, static_cast<u32>(userDataBeyondFile.size()));
    cases.emplace_back("user data beyond the file", userDataBeyondFile);
    std::vector<u8> noTable = BuildReplayFile(StandardReplay());
    // Leaves exactly four bytes after the user data. In a file of 500 bytes the size becomes 479,
    // the user data ends at 496, and one more word fits but no reference table after it.
    PatchU32(noTable, 13, static_cast<u32>(noTable.size()) - 17 - 4);
    cases.emplace_back("no room for the reference table", noTable);

    const ReplayFile before = DecodedStandardReplay();
    for (auto& [name, bytes] : cases) {
        // A fresh copy for each case, so that damage done by one refused read cannot show up under
        // the name of another.
        ReplayFile file = before;
        EXPECT_EQ(Read(bytes, &file), Error::InvalidContainer) << name;
        EXPECT_EQ(file.MapInput().BlockCount(), 3u) << name;
    }
}

// Replays are more lenient here than standalone maps, for which a single extra byte is an error.
TEST(ReadReplayBytes, TrailingBytesAfterTheBodyAreAllowed)
{
    ReplaySpec spec = StandardReplay();
    spec.container.trailing = {1, 2, 3};
    EXPECT_EQ(Read(spec), Error::Success);
}

TEST(ReadReplayBytes, RefusesABodyThatDoesNotDecompressToItsSize)
{
    ReplaySpec shortBody = StandardReplay();
    // The declared size is one more than the real body here and one less below, so a mismatch in
    // either direction has to be caught.
    shortBody.container.uncompressedSizeOverride = static_cast<u32>(EncodeReplayBody(shortBody).size()) + 1;
    ReplaySpec longBody = StandardReplay();
    longBody.container.uncompressedSizeOverride = static_cast<u32>(EncodeReplayBody(longBody).size()) - 1;
    ReplaySpec tinyBody;
    tinyBody.container = ReplayContainer();
    // Three bytes cannot hold even one chunk id of four bytes. Such a body is reported like a
    // failed decompression, not as a missing chunk.
    tinyBody.body = {Words({}), [](gbxtest::ChunkWriter& out) { out.U8(1).U8(2).U8(3); }};
    ReplaySpec corrupt = StandardReplay();
    std::vector<u8> corruptBytes = BuildReplayFile(corrupt);
    corruptBytes[corruptBytes.size() - 2] ^= 0xFF;  // inside the end marker of the LZO block

    const ReplayFile before = DecodedStandardReplay();
    for (const auto& bytes : {BuildReplayFile(shortBody), BuildReplayFile(longBody), BuildReplayFile(tinyBody),
                              corruptBytes}) {
        ReplayFile file = before;
        EXPECT_EQ(Read(bytes, &file), Error::RootBodyDecompressionFailed);
        EXPECT_EQ(file.InputTimeline().Events().size(), 6u);
    }
}

// The body is cut before it is compressed, so the container around it stays valid and the chunk
// reading has to notice the cut. Lengths below 4 are left out, as a body too short for a chunk id
// fails earlier. The error depends on where the cut falls, hence the check for anything but
// success.
TEST(ReadReplayBytes, RefusesATruncatedBodyAtEveryLength)
{
    const ReplaySpec spec = StandardReplay();
    const std::vector<u8> body = EncodeReplayBody(spec);
    for (std::size_t length = 4; length < body.size(); ++length) {
        const std::vector<u8> cut(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_NE(Read(gbxtest::BuildCompressedGbx(spec.container, cut)), Error::Success) << length;
    }
}

// Here the finished file is cut, so container fields and compressed data are hit as well. Length 0
// is left out because it counts as an invalid request.
TEST(ReadReplayBytes, RefusesATruncatedFileAtEveryLength)
{
    const std::vector<u8> bytes = BuildReplayFile(StandardReplay());
    for (std::size_t length = 1; length < bytes.size(); ++length) {
        ReplayFile file;
        EXPECT_NE(ReadReplayBytes(bytes.data(), length, &file), Error::Success) << length;
    }
}

TEST(ReadReplayBytes, RefusesAHostileBodySizeBeforeAllocatingIt)
{
    ReplaySpec spec = StandardReplay();
    // The field claims 4294967295 bytes in front of the ordinary compressed body. The expected
    // error is the same as for a size that is off by one.
    spec.container.uncompressedSizeOverride = 0xFFFFFFFFu;
    EXPECT_EQ(Read(spec), Error::RootBodyDecompressionFailed);
}

TEST(ReadReplayBytes, TheBodyWalkNeedsTheGhostChunkAmongKnownChunks)
{
    const auto map = [] { return MapChunk(BuildChallengeFile(StandardChallenge())); };
    GhostListSpec ghosts;
    ghosts.ghosts = {StandardGhost(StandardInputs())};

    // All these failures share one error, whatever stopped the walk. In the first case the ghosts
    // stand behind the end marker, where a walk that ran on would find them. The unknown chunk is
    // a well-formed skippable one, so its size would allow a jump; it is refused for its id.
    std::vector<std::pair<const char*, std::vector<ChunkWrite>>> cases = {
        {"end marker first", {map(), Words({0xFACADE01u}), GhostsChunk(ghosts)}},
        {"unknown chunk", {map(), SkippableChunk(0x03093009u, {}), GhostsChunk(ghosts)}},
        {"no ghost chunk", {map(), SkippableChunk(0x03093006u, {})}},
        {"map size past the body", {Words({0x03093002u, 0x7FFFFFFFu})}},
        {"skippable without its marker", {map(), Words({0x03093007u, 0, 0}), GhostsChunk(ghosts)}},
    };
    // The map is chunk 1 and the 63 fillers are chunks 2 to 64, which makes the ghost list chunk
    // 65, one beyond the limit.
    std::vector<ChunkWrite> crowded = {map()};
    for (int i = 0; i < 63; ++i) {
        crowded.push_back(SkippableChunk(0x03093008u, {}));
    }
    crowded.push_back(GhostsChunk(ghosts));
    cases.emplace_back("ghost chunk as the 65th", crowded);

    for (auto& [name, body] : cases) {
        ReplaySpec spec;
        spec.container = ReplayContainer();
        spec.body = body;
        EXPECT_EQ(Read(spec), Error::MissingGhostBuffer) << name;
    }

    // 63 chunks before it: the ghost chunk is the 64th and is found.
    crowded.erase(crowded.begin() + 1);
    ReplaySpec spec;
    spec.container = ReplayContainer();
    spec.body = crowded;
    EXPECT_EQ(Read(spec), Error::Success);
}

TEST(ReadReplayBytes, EverySkippableReplayChunkIsPassedOver)
{
    ReplaySpec spec = StandardReplay();
    for (const u32 id : {0x03093006u, 0x03093007u, 0x03093008u, 0x0309300Fu, 0x03093013u, 0x2403F013u}) {
        // Inserting at position 1 keeps the map first and the ghosts last. The two payload bytes
        // make sure that the walk steps over the content and not just the chunk header.
        spec.body.insert(spec.body.begin() + 1, SkippableChunk(id, {7, 7}));
    }
    EXPECT_EQ(Read(spec), Error::Success);
}

TEST(ReadReplayBytes, NeedsAMapBeforeTheGhosts)
{
    ReplaySpec spec = StandardReplay();
    // The first chunk of the standard body is the map; the ghost list stays in place, so only the
    // map is lacking.
    spec.body.erase(spec.body.begin());
    EXPECT_EQ(Read(spec), Error::MissingEmbeddedChallenge);
    EXPECT_EQ(ReplayFileReadErrorName(Error::MissingEmbeddedChallenge), "missing embedded challenge");
}

TEST(ReadReplayBytes, ALaterMapChunkReplacesAnEarlierOne)
{
    ReplaySpec spec = StandardReplay();
    ChallengeSpec second = StandardChallenge();
    second.mapName = "Second";
    // Goes right behind the first map and still before the ghosts, which are the last chunk of the
    // body.
    spec.body.insert(spec.body.begin() + 1, MapChunk(BuildChallengeFile(second)));
    ReplayFile file;
    ASSERT_EQ(Read(BuildReplayFile(spec), &file), Error::Success);
    EXPECT_EQ(file.ChallengeMetadata().mapName, "Second");

    // The map's own errors come first, before any ghost error.
    spec.body.insert(spec.body.begin() + 2, MapChunk({1, 2, 3}));
    // The ghost list is now empty too, so the replay has a map error and a ghost error and the
    // result shows which one wins. The two good maps before the broken one do not help: the reader
    // does not fall back to them.
    spec.body.back() = GhostsChunk(GhostListSpec{});
    EXPECT_EQ(Read(spec), Error::InvalidEmbeddedChallenge);
}

TEST(ReadReplayBytes, GhostsInTheLegacyChunkAreMarked)
{
    GhostListSpec ghosts;
    ghosts.legacyChunk = true;
    ghosts.ghosts = {StandardGhost(StandardInputs())};
    ReplaySpec spec = StandardReplay();
    spec.body.back() = GhostsChunk(ghosts);
    ReplayFile file;
    ASSERT_EQ(Read(BuildReplayFile(spec), &file), Error::Success);
    // Compared with the standard replay, the first and the third flag have changed places.
    EXPECT_EQ(file.GhostChunkVersion(), (ReplayGhostChunkVersion{false, true, true}));

    // The legacy chunk also accepts ghosts written with this other class id.
    ghosts.ghostClass = 0x2401B000u;
    spec.body.back() = GhostsChunk(ghosts);
    EXPECT_EQ(Read(spec), Error::Success);
}

// The recorded vehicle is returned as it is, unlike in ReadChallengeBytes, which may put in
// another car.
TEST(ReadReplayBytes, AppliesNoVehicleFallback)
{
    GhostSpec ghost = StandardGhost(StandardInputs(), 10, {"SportCar", "Island", "Maker"});
    GhostListSpec ghosts;
    ghosts.ghosts = {ghost};
    ReplaySpec spec = StandardReplay();
    spec.body.back() = GhostsChunk(ghosts);
    ReplayFile file;
    ASSERT_EQ(Read(BuildReplayFile(spec), &file), Error::Success);
    EXPECT_EQ(file.VehicleIdentifier().id, "SportCar");

    // Without a vehicle chunk the identifier stays empty.
    ghosts.ghosts[0].chunks.erase(ghosts.ghosts[0].chunks.begin() + 3);
    spec.body.back() = GhostsChunk(ghosts);
    // The file still holds SportCar from the read before, so the empty identifier also shows that
    // a successful read clears the old vehicle.
    ASSERT_EQ(Read(BuildReplayFile(spec), &file), Error::Success);
    EXPECT_EQ(file.VehicleIdentifier(), ReplayIdent{});
}

// With no ghost to read, the vehicle comes from the map, and timeline, trajectory and state size
// stay empty. The chunk version still has the same flags as in the standard replay.
TEST(ReadChallengeBytes, DecodesAStandaloneMapWithoutInputs)
{
    ReplayFile file;
    const std::vector<u8> bytes = BuildChallengeFile(StandardChallenge());
    ASSERT_EQ(ReadChallengeBytes(bytes.data(), bytes.size(), &file), Error::Success);
    EXPECT_EQ(file.ChallengeMetadata().mapName, "Quenwick Test");
    EXPECT_EQ(file.MapInput().BlockCount(), 3u);
    EXPECT_EQ(file.VehicleIdentifier(), (ReplayIdent{"VudirizCar", "Vudiriz", "Maker"}));
    EXPECT_FALSE(file.HasValidationInput());
    EXPECT_TRUE(file.InputTimeline().Events().empty());
    EXPECT_TRUE(file.InputTimeline().DefinedActions().empty());
    EXPECT_TRUE(file.GhostTrajectory().Empty());
    EXPECT_EQ(file.GhostTrajectory().SamplePeriodMs(), 0u);
    EXPECT_EQ(file.GhostStateSize(), ReplayGhostStateSize{});
    EXPECT_EQ(file.GhostChunkVersion(), (ReplayGhostChunkVersion{true, true, false}));

    EXPECT_EQ(ReadChallengeBytes(nullptr, 10, &file), Error::InvalidRequest);
    EXPECT_EQ(ReadChallengeBytes(bytes.data(), 0, &file), Error::InvalidRequest);
    EXPECT_EQ(ReadChallengeBytes(bytes.data(), bytes.size(), nullptr), Error::InvalidRequest);

    // A replay is no map.
    const std::vector<u8> replay = BuildReplayFile(StandardReplay());
    // The wrong kind of file is an invalid challenge here, while ReadReplayBytes reports a map as
    // an invalid container.
    EXPECT_EQ(ReadChallengeBytes(replay.data(), replay.size(), &file), Error::InvalidEmbeddedChallenge);
}

TEST(ReadChallengeBytes, FallsBackToTheEnvironmentCarForAnUnlistedVehicle)
{
    // A listed vehicle is kept. An empty or unlisted one is replaced by the car of the map's
    // environment, as Speed gives DesertCar. When the environment is unknown too, as Moon is, the
    // unlisted name stays.
    const struct {
        const char* vehicle;
        const char* collection;
        const char* expected;
    } cases[] = {
        {"American", "Speed", "American"},
        {"", "Speed", "DesertCar"},
        {"Unlisted", "Vudiriz", "VudirizCar"},
        {"Unlisted", "Moon", "Unlisted"},
    };
    for (const auto& c : cases) {
        ChallengeSpec spec = StandardChallenge();
        spec.vehicle = {c.vehicle, "VehicleCollection", "VehicleAuthor"};
        // The environment is taken from the map's collection. The vehicle's own collection has a
        // different value, so a mix-up of the two would give the wrong car.
        spec.map.collection = c.collection;
        const std::vector<u8> bytes = BuildChallengeFile(spec);
        ReplayFile file;
        ASSERT_EQ(ReadChallengeBytes(bytes.data(), bytes.size(), &file), Error::Success) << c.vehicle;
        // The fallback replaces the id alone; collection and author still come from the map's
        // vehicle.
        EXPECT_EQ(file.VehicleIdentifier(), (ReplayIdent{c.expected, "VehicleCollection", "VehicleAuthor"}))
            << c.vehicle;
        // The metadata keeps the map's own vehicle.
        EXPECT_EQ(file.ChallengeMetadata().vehicle.id, c.vehicle);
    }
}

// Both rules are the reverse of those for replays, which refuse format BUCE and allow trailing
// bytes.
TEST(ReadChallengeBytes, AcceptsFormatEAndRefusesTrailingBytes)
{
    ChallengeSpec spec = StandardChallenge();
    spec.container.format = "BUCE";
    std::vector<u8> bytes = BuildChallengeFile(spec);
    ReplayFile file;
    EXPECT_EQ(ReadChallengeBytes(bytes.data(), bytes.size(), &file), Error::Success);
    bytes.push_back(0);
    EXPECT_EQ(ReadChallengeBytes(bytes.data(), bytes.size(), &file), Error::InvalidEmbeddedChallenge);
}

}  // namespace replay_file_reader_test
