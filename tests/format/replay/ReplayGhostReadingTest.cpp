/*
 * Puts specially built ghost lists into an otherwise standard replay and checks what
 * ReadReplayBytes makes of them. The helpers nest: a state goes into a ghost, the ghost into a
 * list and the list into the replay, so a test changes one layer and the outer ones are encoded
 * around it. The expected error tells which stage refused the ghost: MissingInputStream for the
 * list and its chunks, InvalidGhostMetadata for recorded results, GhostStateDecompressionFailed
 * and InvalidGhostState for the samples. Many tests address chunks by position, so they depend on
 * the order in which StandardGhost writes them.
 */
#include "format/replay/ReplayFileReader.h"
#include "format/replay/ReplayReadLimits.h"

#include "support/pack/PackWriter.h"
#include "support/replay/ReplayWriter.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace replay_ghost_reading_test {

using namespace DodoFormat;

using namespace replaytest;
using Error = ReplayFileReadError;

// The standard replay with its ghost list replaced.
std::vector<u8> ReplayWithGhosts(const GhostListSpec& ghosts, ChallengeSpec map = StandardChallenge())
{
    // Relies on the order of the standard body, with the map as the first chunk and the ghost list
    // as the last.
    ReplaySpec spec = StandardReplay();
    spec.body.front() = MapChunk(BuildChallengeFile(map));
    spec.body.back() = GhostsChunk(ghosts);
    return BuildReplayFile(spec);
}

std::vector<u8> ReplayWithGhost(const GhostSpec& ghost)
{
    GhostListSpec ghosts;
    ghosts.ghosts = {ghost};
    return ReplayWithGhosts(ghosts);
}

Error Read(const std::vector<u8>& bytes, ReplayFile* out = nullptr)
{
    // The scratch file serves tests that want the error alone; a null output would be refused as
    // an invalid request.
    ReplayFile scratch;
    return ReadReplayBytes(bytes.data(), bytes.size(), out != nullptr ? out : &scratch);
}

GhostSpec Standard()
{
    return StandardGhost(StandardInputs());
}

// The standard ghost with the chunk at index replaced (or inserted before it).
GhostSpec WithChunk(std::size_t index, ChunkWrite chunk, bool insert = false)
{
    GhostSpec ghost = Standard();
    // Inserting moves the later chunks back by one, and an index equal to the size appends.
    // Replacing needs the index of an existing chunk, which is lost.
    if (insert) {
        ghost.chunks.insert(ghost.chunks.begin() + static_cast<std::ptrdiff_t>(index), std::move(chunk));
    } else {
        ghost.chunks[index] = std::move(chunk);
    }
    return ghost;
}

// Position of the state chunk in the standard ghost. It has to follow any change in the chunk
// order of StandardGhost.
constexpr std::size_t StateIndex = 4;

// The payload is used as given, so a test can pass a stream that does not inflate. The overload
// below encodes and compresses a described state first.
std::vector<u8> ReplayWithState(const std::vector<u8>& zlibPayload)
{
    return ReplayWithGhost(WithChunk(StateIndex, StateChunk(zlibPayload)));
}

std::vector<u8> ReplayWithState(const GhostStateSpec& state)
{
    return ReplayWithState(testpack::ZlibCompress(EncodeGhostState(state)));
}

GhostStateSpec TwoSamples()
{
    GhostStateSpec state;
    // All six coordinates differ, so a wrong sample or axis is noticed.
    state.positions = {GmVec3{1, 2, 3}, GmVec3{4, 5, 6}};
    return state;
}

TEST(ReplayGhostList, LaterGhostsMustBeValidButOnlyTheFirstIsKept)
{
    GhostListSpec ghosts;
    // The second ghost differs in duration, sample count and vehicle, so a value taken from it
    // would show in the checks below.
    ghosts.ghosts = {StandardGhost(StandardInputs(1230)), StandardGhost(StandardInputs(999), 3, {"Other", "", ""})};
    ReplayFile file;
    ASSERT_EQ(Read(ReplayWithGhosts(ghosts), &file), Error::Success);
    EXPECT_EQ(file.InputTimeline().Metadata().durationMs, 1230u);
    EXPECT_EQ(file.VehicleIdentifier().id, "VudirizCar");
    EXPECT_EQ(file.GhostTrajectory().SampleCount(), 10u);

    ghosts.ghosts[1].chunks.pop_back();  // the second ghost loses its inputs
    EXPECT_EQ(Read(ReplayWithGhosts(ghosts)), Error::MissingInputStream);
}

TEST(ReplayGhostList, RefusesAMalformedList)
{
    // Two ghosts, so that the order of the node indexes and the count can be wrong while the
    // ghosts themselves are good.
    const auto list = [](auto change) {
        GhostListSpec ghosts;
        ghosts.ghosts = {Standard(), Standard()};
        change(ghosts);
        return ReplayWithGhosts(ghosts);
    };
    // The first case writes the indexes 1 and 3, the second 2 and 3, so neither a gap nor a late
    // start passes. A count of 3 makes the reader look for a ghost where the trailer stands. The
    // trailer must be two zero words and then the id of the chunk that follows the ghosts.
    const std::pair<const char*, std::vector<u8>> cases[] = {
        {"second node index 3", list([](GhostListSpec& g) { g.nodeIndex = [](u32 i) { return i == 0 ? 1u : 3u; }; })},
        {"first node index 2", list([](GhostListSpec& g) { g.nodeIndex = [](u32 i) { return i + 2; }; })},
        {"ghost count 0", list([](GhostListSpec& g) { g.countOverride = 0; })},
        {"ghost count above 2^28", list([](GhostListSpec& g) { g.countOverride = 0x10000001u; })},
        {"more ghosts counted than written", list([](GhostListSpec& g) { g.countOverride = 3; })},
        {"a ghost of another class", list([](GhostListSpec& g) { g.ghostClass = 0x03093000u; })},
        {"a broken trailer",
         list([](GhostListSpec& g) { g.trailer = {0, 1, GameIds::ReplayRecord::AfterGhostsChunk}; })},
        {"a trailer naming another chunk", list([](GhostListSpec& g) { g.trailer = {0, 0, 0x03093016u}; })},
        {"no trailer", list([](GhostListSpec& g) { g.trailer = {}; })},
        {"legacy list with two ghosts", list([](GhostListSpec& g) { g.legacyChunk = true; })},
    };
    for (const auto& [name, bytes] : cases) {
        EXPECT_EQ(Read(bytes), Error::MissingInputStream) << name;
    }

    // A trailer naming the next chunk by its legacy class passes.
    EXPECT_EQ(Read(list([](GhostListSpec& g) { g.trailer = {0, 0, 0x2403F015u}; })), Error::Success);
}

TEST(ReplayGhostChunks, RefuseAGhostTheWalkCannotFollow)
{
    GhostSpec noInput = Standard();
    noInput.chunks.pop_back();
    GhostSpec twoInputs = Standard();
    twoInputs.chunks.push_back(InputChunk(StandardInputs()));
    GhostSpec noEnd = Standard();
    noEnd.endMarker = false;
    GhostSpec crowded = Standard();
    // The standard ghost has 6 chunks, so 123 more make 129, one above the limit of 128. They go
    // behind the inputs, which keeps the input chunk early and leaves the total as the only fault.
    crowded.chunks.insert(crowded.chunks.end(), 123, SkippableChunk(0x03092004u, {}));
    // Index 6 lies behind the last standard chunk, so what is inserted there comes after the
    // inputs: finding the inputs is not enough, the walk has to reach the end marker as well.
    const std::pair<const char*, GhostSpec> cases[] = {
        {"no input chunk", noInput},
        {"two input chunks", twoInputs},
        {"no end marker", noEnd},
        {"129 chunks", crowded},
        {"unknown chunk", WithChunk(0, Words({0x03092099u}))},
        {"state payload past the body",
         WithChunk(StateIndex, Words({GameIds::GhostStates::StreamChunk, 0, 0x7FFFFFFFu}))},
        {"fixed chunk past the body", WithChunk(6, Words({GameIds::Ghost::Chunk(0x12), 0}), true)},
        {"counted string past the body", WithChunk(6, Words({GameIds::Ghost::Chunk(0x0F), 0x7FFFFFFFu}), true)},
        {"skippable chunk without its marker", WithChunk(0, Words({0x03092013u, 0, 0}))},
        {"lookback string of version 2", WithChunk(0, Words({0x0309200Eu, 2, 0x40000000u, 0}))},
    };
    for (const auto& [name, ghost] : cases) {
        EXPECT_EQ(Read(ReplayWithGhost(ghost)), Error::MissingInputStream) << name;
    }
    // Dropping one chunk brings the total to 128, which is still accepted.
    crowded.chunks.erase(crowded.chunks.begin());
    EXPECT_EQ(Read(ReplayWithGhost(crowded)), Error::Success) << "128 chunks";
}

TEST(ReplayGhostChunks, RefuseALegacyVehicleChunkCutShort)
{
    // The last ghost, without end marker or trailer: the chunk runs into the end of the body.
    GhostSpec ghost = Standard();
    ghost.endMarker = false;
    // Written by hand because LegacyVehicleChunk gives the complete chunk, which the reader
    // accepts in a later test.
    ghost.chunks.push_back([](gbxtest::ChunkWriter& out) {
        out.U32(GameIds::Ghost::LegacyVehicleChunk).Id("Car").Id("").Id("").String("").U32(1).U32(2).U32(3);
    });
    GhostListSpec ghosts;
    ghosts.ghosts = {ghost};
    // The trailer has to go too, since its words would otherwise be read as the rest of the short
    // chunk.
    ghosts.trailer = {};
    EXPECT_EQ(Read(ReplayWithGhosts(ghosts)), Error::MissingInputStream);
}

TEST(ReplayGhostChunks, PassOverEveryKnownChunk)
{
    GhostSpec ghost = Standard();
    const std::vector<ChunkWrite> extra = {
        SkippableChunk(0x0304F001u, {1}),   SkippableChunk(0x03092004u, {}),   SkippableChunk(0x03092009u, {1, 2}),
        SkippableChunk(0x0309200Bu, {}),    SkippableChunk(0x03092013u, {}),   SkippableChunk(0x03092014u, {}),
        SkippableChunk(0x03092016u, {}),    SkippableChunk(0x03092017u, {}),   SkippableChunk(0x0309201Au, {}),
        SkippableChunk(0x2401B01Au, {}),    Words({GameIds::Ghost::Chunk(0x0C), 1}),
        Words({GameIds::Ghost::Chunk(0x12), 1, 2, 3, 4, 5}),
        [](gbxtest::ChunkWriter& out) { out.U32(0x0309200Eu).Id("a"); },
        [](gbxtest::ChunkWriter& out) { out.U32(0x03092010u).Id("b"); },
        [](gbxtest::ChunkWriter& out) { out.U32(0x03092015u).Id("a"); },
        [](gbxtest::ChunkWriter& out) { out.U32(GameIds::Ghost::Chunk(0x0F)).String("ghost"); },
    };
    // The extra chunks come before the standard ones. If the reader stepped over one of them by
    // the wrong length, the chunks behind it would no longer line up and the inputs would be lost.
    // With 16 extras the inputs are chunk 22, well within the limits.
    ghost.chunks.insert(ghost.chunks.begin(), extra.begin(), extra.end());
    EXPECT_EQ(Read(ReplayWithGhost(ghost)), Error::Success);
}

TEST(ReplayGhostChunks, TheLastVehicleChunkNamesTheCar)
{
    GhostSpec ghost = Standard();
    // Added behind the standard vehicle chunk and even behind the inputs, so the walk cannot stop
    // at the first vehicle or at the input chunk. For states the rule is the opposite: the first
    // one counts.
    ghost.chunks.push_back(LegacyVehicleChunk({"American", "Speed", "Old"}));
    ReplayFile file;
    ASSERT_EQ(Read(ReplayWithGhost(ghost), &file), Error::Success);
    EXPECT_EQ(file.VehicleIdentifier(), (ReplayIdent{"American", "Speed", "Old"}));
}

TEST(ReplayGhostMetadata, ValueChunksFillTheRecordedResults)
{
    GhostSpec ghost = Standard();
    // A race time with all bits set is read as 0 and is no error, although other values above 31
    // bits are refused.
    ghost.chunks[1] = ValueChunk(GameIds::Ghost::RaceTimeChunk, 0xFFFFFFFFu);
    ghost.chunks[2] = ValueChunk(GameIds::Ghost::RespawnCountChunk, 4);
    // Inserted last, because it moves every other chunk back by one and the indexes 1 and 2 above
    // would no longer fit.
    ghost.chunks.insert(ghost.chunks.begin(), ValueChunk(GameIds::Ghost::StuntScoreChunk, 250));
    ReplayFile file;
    ASSERT_EQ(Read(ReplayWithGhost(ghost), &file), Error::Success);
    const ReplayInputMetadata& metadata = file.InputTimeline().Metadata();
    EXPECT_EQ(metadata.raceTimeMs, 0u);
    EXPECT_EQ(metadata.respawnCount, 4u);
    EXPECT_EQ(metadata.stuntScore, 250u);
}

TEST(ReplayGhostMetadata, InvalidRecordedResultsRefuseAReplayWithInputs)
{
    // The chunk is well formed, but its payload has eight bytes where a single 32-bit value
    // belongs. The respawn count below has the opposite fault, an empty payload.
    const auto eightBytes = SkippableChunk(GameIds::Ghost::RaceTimeChunk, {1, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(Read(ReplayWithGhost(WithChunk(1, eightBytes))), Error::InvalidGhostMetadata);
    EXPECT_EQ(Read(ReplayWithGhost(WithChunk(2, SkippableChunk(GameIds::Ghost::RespawnCountChunk, {})))),
              Error::InvalidGhostMetadata);

    // The input chunk as the 65th chunk of its ghost.
    GhostSpec late = Standard();
    // Fillers at the front push the inputs back from chunk 6 to chunk 65. Removing one filler
    // afterwards makes them chunk 64, the last position that is accepted.
    while (late.chunks.size() < 65) {
        late.chunks.insert(late.chunks.begin(), SkippableChunk(0x03092016u, {}));
    }
    EXPECT_EQ(Read(ReplayWithGhost(late)), Error::InvalidGhostMetadata);
    late.chunks.erase(late.chunks.begin());
    EXPECT_EQ(Read(ReplayWithGhost(late)), Error::Success);

    // Beyond the 64th chunk value chunks are skipped unread, even malformed ones.
    GhostSpec lateValue = Standard();
    lateValue.chunks.insert(lateValue.chunks.begin(), 64, SkippableChunk(0x03092016u, {}));
    // After the 64 fillers the standard chunks start at index 64. The swap moves the inputs to
    // index 63, which is chunk 64, and puts a filler at the end.
    std::swap(lateValue.chunks[63], lateValue.chunks.back());  // inputs early, then filler
    // The malformed race time becomes chunk 70 of 71. The read succeeds, so the state, now chunk
    // 69, is still found: the limit of 64 does not apply to it.
    lateValue.chunks.insert(lateValue.chunks.end() - 1, eightBytes);
    EXPECT_EQ(Read(ReplayWithGhost(lateValue)), Error::Success);
}

TEST(ReplayGhostMetadata, ARaceTimeBeyond31BitsIsAnInvalidHeader)
{
    // The smallest value that needs the 32nd bit. The chunk has the right size, so the failure is
    // not reported as bad ghost metadata but later, as an invalid header.
    EXPECT_EQ(Read(ReplayWithGhost(WithChunk(1, ValueChunk(GameIds::Ghost::RaceTimeChunk, 0x80000000u)))),
              Error::InvalidInputHeader);
}

TEST(ReplayGhostState, TheFirstStateChunkCounts)
{
    GhostSpec ghost = Standard();
    // A second state behind the standard one, which has ten samples.
    ghost.chunks.push_back(StateChunk(TwoSamples()));
    ReplayFile file;
    ASSERT_EQ(Read(ReplayWithGhost(ghost), &file), Error::Success);
    EXPECT_EQ(file.GhostTrajectory().SampleCount(), 10u);

    // The same state by itself decodes to two samples, so the ten above are not due to a second
    // state that could not be read.
    ASSERT_EQ(Read(ReplayWithState(TwoSamples()), &file), Error::Success);
    ASSERT_EQ(file.GhostTrajectory().SampleCount(), 2u);
    EXPECT_EQ(file.GhostTrajectory().PositionAt(1).y, 5.0f);
    // Two samples of 61 bytes are 122.
    EXPECT_EQ(file.GhostStateSize(), (ReplayGhostStateSize{122, 61}));
}

// A ghost without a state chunk is refused, whereas one with an empty state is accepted in the
// next test.
TEST(ReplayGhostState, AGhostWithoutStateHasNone)
{
    GhostSpec ghost = Standard();
    ghost.chunks.erase(ghost.chunks.begin() + StateIndex);
    EXPECT_EQ(Read(ReplayWithGhost(ghost)), Error::MissingGhostState);
}

TEST(ReplayGhostState, EmptyStatesGiveAnEmptyTrajectory)
{
    // The second form of an empty state, with class, period and version all zero. The other is the
    // default spec without positions; both have to give the same empty result.
    GhostStateSpec zero;
    zero.classId = 0;
    zero.samplePeriodMs = 0;
    zero.versionWord = 0;
    for (const GhostStateSpec& state : {GhostStateSpec{}, zero}) {
        ReplayFile file;
        ASSERT_EQ(Read(ReplayWithState(state), &file), Error::Success);
        EXPECT_TRUE(file.GhostTrajectory().Empty());
        EXPECT_EQ(file.GhostTrajectory().SamplePeriodMs(), 0u);
        EXPECT_EQ(file.GhostStateSize(), ReplayGhostStateSize{});
    }
}

TEST(ReplayGhostState, RefusesStreamsThatDoNotInflateCleanly)
{
    std::vector<u8> extraByte = testpack::ZlibCompress(EncodeGhostState(TwoSamples()));
    extraByte.push_back(0);
    std::vector<u8> cut = testpack::ZlibCompress(EncodeGhostState(TwoSamples()));
    // A zlib stream ends with its checksum, so this removes the last checksum byte while the
    // compressed data stays whole.
    cut.pop_back();
    std::vector<u8> badChecksum = testpack::ZlibCompress(EncodeGhostState(TwoSamples()));
    // One flipped bit in the stored checksum: the data still inflates, but no longer matches it.
    badChecksum.back() ^= 1;
    GhostStateSpec noPeriod = TwoSamples();
    noPeriod.samplePeriodMs = 0;
    GhostStateSpec tooLong = TwoSamples();
    // With a period of 2147483647 a second sample would lie exactly on the 31-bit limit. The third
    // one added below lies at 4294967294, beyond it.
    tooLong.samplePeriodMs = 0x7FFFFFFFu;
    tooLong.positions.push_back(GmVec3{});

    // The last two streams inflate without trouble; their sample times are wrong, and that is
    // reported with the same error as a broken stream.
    const std::pair<const char*, std::vector<u8>> cases[] = {
        {"one byte after the stream", ReplayWithState(extraByte)},
        {"cut stream", ReplayWithState(cut)},
        {"checksum", ReplayWithState(badChecksum)},
        {"raw bytes", ReplayWithState(std::vector<u8>{1, 2, 3, 4})},
        {"empty payload", ReplayWithState(std::vector<u8>{})},
        {"zero period with samples", ReplayWithState(noPeriod)},
        {"last sample beyond 31 bits", ReplayWithState(tooLong)},
    };
    for (const auto& [name, bytes] : cases) {
        EXPECT_EQ(Read(bytes), Error::GhostStateDecompressionFailed) << name;
    }
}

TEST(ReplayGhostState, InflatesStreamsLargerThanTheFirstBuffer)
{
    GhostStateSpec many;
    // 20000 samples of 61 bytes are 1220000 bytes. Equal positions compress well, so the output is
    // many times larger than the input.
    many.positions.assign(20000, GmVec3{0.5f, 0.5f, 0.5f});  // 1.2 MB from a small stream
    ReplayFile file;
    ASSERT_EQ(Read(ReplayWithState(many), &file), Error::Success);
    EXPECT_EQ(file.GhostTrajectory().SampleCount(), 20000u);
}

// The stream is valid zlib and breaks only the size limit, which is taken from the reader's own
// constant. The error shows that the reader stopped while inflating: zeros within the limit get as
// far as the parser and give InvalidGhostState, as at the end of the next test.
TEST(ReplayGhostState, RefusesAHostileStreamBeforeItFillsMemory)
{
    // Zeros deflate a thousandfold: a small stream one byte past the state limit.
    EXPECT_EQ(Read(ReplayWithState(ZlibStreamOfZeros(ReplayReadLimits::MaxGhostStateBytes + 1))),
              Error::GhostStateDecompressionFailed);
}

TEST(ReplayGhostState, RefusesMalformedSampleBlocks)
{
    // Every change starts from a state that is accepted unchanged, and the result is compressed
    // properly, so the parser and not the inflating step has to refuse it.
    const auto state = [](auto change) {
        GhostStateSpec spec = TwoSamples();
        change(spec);
        return spec;
    };
    const std::pair<const char*, GhostStateSpec> cases[] = {
        {"sample size 60", state([](GhostStateSpec& s) { s.sampleSize = 60; })},
        {"sample size 62", state([](GhostStateSpec& s) { s.sampleSize = 62; })},
        {"class", state([](GhostStateSpec& s) { s.classId = 0x0A02B001u; })},
        {"format word", state([](GhostStateSpec& s) { s.formatWord = 2; })},
        {"reserved word", state([](GhostStateSpec& s) { s.reservedWord = 1; })},
        {"version word", state([](GhostStateSpec& s) { s.versionWord = 8; })},
        {"sample count", state([](GhostStateSpec& s) { s.sampleCountOverride = 3; })},
        {"zero word", state([](GhostStateSpec& s) { s.zeroWord = 1; })},
        {"bytes after the block", state([](GhostStateSpec& s) { s.trailing = {0}; })},
        {"nan position",
         state([](GhostStateSpec& s) { s.positions[1].z = std::numeric_limits<float>::quiet_NaN(); })},
        {"empty state with a period of 50", state([](GhostStateSpec& s) {
             // Without positions the state would pass as an empty one; the period of 50 is what
             // makes it invalid.
             s.positions.clear();
             s.samplePeriodMs = 50;
         })},
        {"empty state with a count", state([](GhostStateSpec& s) {
             // The count claims one sample, but no sample data follows.
             s.positions.clear();
             s.sampleCountOverride = 1;
         })},
        {"empty state with a trailer", state([](GhostStateSpec& s) {
             // Even four zero bytes behind an empty state are refused, so the block has to end
             // exactly where the state does.
             s.positions.clear();
             s.trailing = {0, 0, 0, 0};
         })},
    };
    for (const auto& [name, spec] : cases) {
        EXPECT_EQ(Read(ReplayWithState(spec)), Error::InvalidGhostState) << name;
    }
    // These 27 zero bytes inflate cleanly but do not make a state, unlike the empty state with
    // zeroed fields that is accepted above.
    EXPECT_EQ(Read(ReplayWithState(std::vector<u8>(testpack::ZlibCompress(std::vector<u8>(27, 0))))),
              Error::InvalidGhostState);
}

}  // namespace replay_ghost_reading_test
