/*
 * Decodes challenge files built in memory and checks the map, the metadata and the error that come
 * back. Most tests take a valid standard challenge, change one thing in it, build the file and
 * decode it, so that a refusal can be traced to that change. Problems in the outer container give
 * InvalidEmbeddedChallenge, while problems in the decompressed body give InvalidMap. Tests that
 * need damage the spec cannot express encode the body, edit its bytes and wrap it in the container
 * themselves.
 */
#include "format/replay/ReplayChallengeDecoder.h"

#include "support/replay/ChallengeWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace replay_challenge_decoder_test {

using namespace DodoFormat;

using namespace replaytest;
using Error = ReplayFileReadError;
namespace Parameters = GameIds::ChallengeParameters;

// Keeps the error together with both outputs, so that a test can check all three after a single
// call.
struct Decoded {
    Error error = Error::Success;
    CGameCtnReplayMapInput map;
    ReplayChallengeMetadata metadata;
};

Decoded Decode(const std::vector<u8>& file)
{
    Decoded decoded;
    decoded.error = DecodeReplayChallenge(file, &decoded.map, &decoded.metadata);
    return decoded;
}

// Builds the file from the spec first, then decodes it with the overload above.
Decoded Decode(const ChallengeSpec& spec)
{
    return Decode(BuildChallengeFile(spec));
}

// Applies a change to a new standard challenge and returns it. Cases in one table therefore cannot
// affect each other.
template <typename Change>
ChallengeSpec Standard(Change change)
{
    ChallengeSpec spec = StandardChallenge();
    change(spec);
    return spec;
}

// A node written inline: its index, its class and contents up to an end marker.
ChunkWrite InlineNode(u32 index, u32 classId)
{
    return Words({index, classId, 0x12345678u, 0xFACADE01u});
}

TEST(DecodeReplayChallenge, RefusesNullOutputs)
{
    // The file itself is valid, so InvalidRequest can only come from the missing output pointer.
    // Both outputs are required.
    const std::vector<u8> file = BuildChallengeFile(StandardChallenge());
    CGameCtnReplayMapInput map;
    ReplayChallengeMetadata metadata;
    EXPECT_EQ(DecodeReplayChallenge(file, nullptr, &metadata), Error::InvalidRequest);
    EXPECT_EQ(DecodeReplayChallenge(file, &map, nullptr), Error::InvalidRequest);
}

TEST(DecodeReplayChallenge, RefusesContainersThatAreNoMap)
{
    // Passes only the container part of the spec to the change. The body stays that of the
    // standard challenge, so these refusals concern the wrapping and not the map inside.
    const auto container = [](auto change) { return Standard([&](ChallengeSpec& s) { change(s.container); }); };
    using Container = gbxtest::CompressedGbxSpec;
    // The size limit is tested one byte above 16 MiB, at 16777217. Only the declared size is
    // overridden, so no body of that length is needed, and a false size of 100 is refused as well.
    const std::pair<const char*, ChallengeSpec> cases[] = {
        {"a replay", container([](Container& c) { c.classId = GameIds::ReplayRecord::ClassId; })},
        {"format A", container([](Container& c) { c.format = "BUCA"; })},
        {"text", container([](Container& c) { c.format = "TUCR"; })},
        {"version 7", container([](Container& c) { c.version = 7; })},
        {"trailing byte", container([](Container& c) { c.trailing = {0}; })},
        {"body above 16 MiB", container([](Container& c) { c.uncompressedSizeOverride = (16u << 20) + 1; })},
        {"body size wrong", container([](Container& c) { c.uncompressedSizeOverride = 100; })},
    };
    for (const auto& [name, spec] : cases) {
        EXPECT_EQ(Decode(spec).error, Error::InvalidEmbeddedChallenge) << name;
    }
    // Both class ids are accepted for a challenge, so the check on the class must not be narrowed
    // to one of them.
    for (const u32 classId : {0x03043000u, 0x24003000u}) {
        EXPECT_EQ(Decode(Standard([&](ChallengeSpec& s) { s.container.classId = classId; })).error, Error::Success);
    }
}

TEST(DecodeReplayChallenge, TheNodesChunkMustFollowTheVehicle)
{
    const std::vector<u8> body = EncodeChallengeBody(StandardChallenge());
    std::vector<u8> swapped = body;
    // Ids are stored with the low byte first, so byte 0 of the body is the lowest byte of its
    // first chunk id. The rest of the body stays as it was, so the only fault is a different chunk
    // where 0x0304300D is expected.
    swapped[0] = 0x0E;  // 0x0304300E in place of 0x0304300D
    ChallengeSpec spec = StandardChallenge();
    EXPECT_EQ(Decode(gbxtest::BuildCompressedGbx(spec.container, swapped)).error, Error::InvalidMap);
}

TEST(DecodeReplayChallenge, TheStuntTimeLimitIsTheParametersLastChunk)
{
    // An absent limit and a default limit are different results. Parameters that end in another
    // chunk give the default, even though that case also carries the value 30000, while a map
    // without parameters gives no limit. The limit chunk is recognised under its legacy id
    // 0x2400C008 as well.
    const struct {
        const char* name;
        std::optional<ChallengeParametersSpec> parameters;
        std::optional<u32> limit;
    } cases[] = {
        {"limit and score", ChallengeParametersSpec{}, 45000},
        {"limit alone",
         ChallengeParametersSpec{2, Parameters::ClassId, {}, Parameters::TimeLimitChunk, 30000, 0},
         30000},
        {"another last chunk", ChallengeParametersSpec{2, Parameters::ClassId, {}, 0x0305B00Au, 30000, 0},
         DefaultChallengeStuntsTimeLimitMs},
        {"limit chunk under its legacy class",
         ChallengeParametersSpec{2, 0x2400C000u, {}, 0x2400C008u, 25000, 7}, 25000},
        {"no parameters", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const Decoded decoded = Decode(Standard([&](ChallengeSpec& s) { s.parameters = c.parameters; }));
        ASSERT_EQ(decoded.error, Error::Success) << c.name;
        EXPECT_EQ(decoded.metadata.stuntsTimeLimitMs, c.limit) << c.name;
    }
}

TEST(DecodeReplayChallenge, RefusesMalformedNodes)
{
    ChallengeParametersSpec wrongClass;
    wrongClass.nodeClass = GameIds::CollectorList::ClassId;
    std::vector<CollectorSpec> tooMany(4097);
    // A node written inline needs an index from 1 up to the file's node count that no other inline
    // node has taken. The last three cases break this with index 0, an index past the count, and
    // one index used for two nodes.
    const std::pair<const char*, ChallengeSpec> cases[] = {
        {"parameters of another class", Standard([&](ChallengeSpec& s) { s.parameters = wrongClass; })},
        {"4097 collectors", Standard([&](ChallengeSpec& s) { s.collectors = tooMany; })},
        {"node index 0", Standard([](ChallengeSpec& s) { s.collectorNodeIndex = 0; })},
        {"node index past the count", Standard([](ChallengeSpec& s) { s.collectorNodeIndex = 9; })},
        {"both nodes one index", Standard([](ChallengeSpec& s) { s.parameters->nodeIndex = 1; })},
    };
    for (const auto& [name, spec] : cases) {
        EXPECT_EQ(Decode(spec).error, Error::InvalidMap) << name;
    }
    // Back references and external nodes read nothing more.
    const Decoded external = Decode(Standard([](ChallengeSpec& s) {
        // Makes node 2 an external one. The parameters, which the table of time limits writes as
        // node 2, are dropped so that the index is not used twice.
        s.container.externalNodes = {2};
        s.parameters.reset();
        // Flag 0x8000 says that a skin reference follows the block. Index 2 names the external
        // node and index 1 an earlier one, so just the index is stored, while the new node 3
        // brings its class and contents. Reading too much or too little for one of them would
        // throw off whatever comes after it.
        s.blocks[0].flags |= 0x8000u;
        s.blocks[0].skin = Words({2});
        s.blocks[1].flags |= 0x8000u;
        s.blocks[1].skin = Words({1});
        s.blocks[2].flags |= 0x8000u;
        s.blocks[2].skin = InlineNode(3, 0x0309A000u);
    }));
    // The parameters slot was written as a null reference.
    EXPECT_EQ(external.error, Error::Success);
    EXPECT_EQ(external.map.BlockCount(), 3u);
}

TEST(DecodeReplayChallenge, ReadsMetadataChunksStrictly)
{
    // The 12-byte laps chunk and the 8-byte play mode chunk hold only zeros, so it is their length
    // that gets them refused. Being skippable is not enough either: the unknown chunk 0x03043015
    // makes the whole map invalid.
    const std::pair<const char*, ChallengeSpec> refused[] = {
        {"laps with 12 bytes", Standard([](ChallengeSpec& s) {
             s.metadataChunks = {SkippableChunk(GameIds::Challenge::LapsChunk, std::vector<u8>(12, 0))};
         })},
        {"lap flag 2", Standard([](ChallengeSpec& s) { s.metadataChunks = {LapsChunk(2, 3)}; })},
        {"play mode 6", Standard([](ChallengeSpec& s) { s.metadataChunks = {PlayModeChunk(6)}; })},
        {"play mode with 8 bytes", Standard([](ChallengeSpec& s) {
             s.metadataChunks = {SkippableChunk(GameIds::Challenge::PlayModeChunk, std::vector<u8>(8, 0))};
         })},
        {"unknown chunk", Standard([](ChallengeSpec& s) { s.metadataChunks = {SkippableChunk(0x03043015u, {})}; })},
    };
    for (const auto& [name, spec] : refused) {
        EXPECT_EQ(Decode(spec).error, Error::InvalidMap) << name;
    }

    const Decoded decoded = Decode(Standard([](ChallengeSpec& s) {
        // These three ids are passed over whatever they hold, here 1, 0 and 3 bytes, and the
        // chunks behind them are still read. Play mode 5 is accepted, while 6 was refused above.
        s.metadataChunks = {SkippableChunk(0x03043014u, {1}), SkippableChunk(0x03043019u, {}),
                            SkippableChunk(0x03043029u, {1, 2, 3}), LapsChunk(0, 7), PlayModeChunk(5)};
    }));
    ASSERT_EQ(decoded.error, Error::Success);
    EXPECT_FALSE(decoded.metadata.isLapRace);
    // The lap count is kept even when the flag says that this is no lap race, so callers have to
    // check isLapRace before using it.
    EXPECT_EQ(decoded.metadata.lapCount, 7u);
    EXPECT_EQ(decoded.metadata.playMode, EChallengePlayMode::Stunts);

    // Missing metadata chunks and a missing collector list are no error. The play mode stays
    // unset, the lap count is 0 and the collector list is empty.
    const Decoded bare = Decode(Standard([](ChallengeSpec& s) {
        s.metadataChunks.clear();
        s.collectors.reset();
    }));
    ASSERT_EQ(bare.error, Error::Success);
    EXPECT_FALSE(bare.metadata.playMode.has_value());
    EXPECT_FALSE(bare.metadata.isLapRace);
    EXPECT_EQ(bare.metadata.lapCount, 0u);
    EXPECT_TRUE(bare.metadata.collectors.empty());
}

TEST(DecodeReplayChallenge, BlockCountIsCappedBeforeAnyBlockIsRead)
{
    ChallengeSpec spec = StandardChallenge();
    // 0x20000, or 131072, is the largest block count accepted.
    spec.blocks.assign(0x20000, ChallengeBlockSpec{"Block", 0, 1, 1, 1, 0x1000u});
    const Decoded decoded = Decode(spec);
    ASSERT_EQ(decoded.error, Error::Success);
    EXPECT_EQ(decoded.map.BlockCount(), 0x20000u);
    // Ordinals start at 0, so the last of 0x20000 blocks has ordinal 0x1FFFF.
    EXPECT_EQ(decoded.map.Blocks().back().Id().Ordinal(), 0x1FFFFu);

    ChallengeSpec tooMany = StandardChallenge();
    // Only the stored count goes past the limit. The spec still holds the few standard blocks, so
    // the test needs no 131073 real ones.
    tooMany.blockCountOverride = 0x20001;
    EXPECT_EQ(Decode(tooMany).error, Error::InvalidMap);
}

TEST(DecodeReplayChallenge, BlockFlagsGiveThePlacement)
{
    const Decoded decoded = Decode(Standard([](ChallengeSpec& s) {
        // The low six flag bits give the first placement value: 0 for 0xFFC0 and 63 for 0x17FFF.
        // Bits 6 to 14 are set in both. Bit 15 announces the skin, which is why only the first
        // block has one, and bit 16 selects the secondary source. The third block sets just bits
        // 17 to 31, which have no effect, so its placement equals that of a block without flags.
        s.blocks = {{"Skinned", 1, 0, 0, 0, 0x0000FFC0u, "SkinName", InlineNode(3, 0x0309A000u)},
                    {"Everything", 0, 0, 0, 0, 0x00017FFFu},
                    {"Nothing", 0, 0, 0, 0, 0xFFFE0000u}};
    }));
    ASSERT_EQ(decoded.error, Error::Success);
    ASSERT_EQ(decoded.map.BlockCount(), 3u);
    EXPECT_EQ(decoded.map.Blocks()[0].Placement(),
              BlockPlacementState::Create(0, std::nullopt, BlockMobilFamily::Ground, true, true,
                                          BlockPlacementSource::Primary));
    EXPECT_EQ(decoded.map.Blocks()[1].Placement(),
              BlockPlacementState::Create(63, std::nullopt, BlockMobilFamily::Ground, true, true,
                                          BlockPlacementSource::Secondary));
    EXPECT_EQ(decoded.map.Blocks()[2].Placement(),
              BlockPlacementState::Create(0, 0, BlockMobilFamily::Air, false, false, BlockPlacementSource::Primary));
}

TEST(DecodeReplayChallenge, DirectionsBeyondEastCountModuloFour)
{
    const Decoded decoded = Decode(Standard([](ChallengeSpec& s) {
        // Directions are taken modulo 4: 4 becomes 0, North; 7 becomes 3, East; and 0xFE, which is
        // 254, becomes 2, South. Large values are therefore wrapped and not refused.
        s.blocks = {{"A", 4, 0, 0, 0, 0x1000u}, {"B", 7, 0, 0, 0, 0x1000u}, {"C", 0xFE, 0, 0, 0, 0x1000u}};
    }));
    ASSERT_EQ(decoded.error, Error::Success);
    EXPECT_EQ(decoded.map.Blocks()[0].Direction(), ECardinalDir::North);
    EXPECT_EQ(decoded.map.Blocks()[1].Direction(), ECardinalDir::East);
    EXPECT_EQ(decoded.map.Blocks()[2].Direction(), ECardinalDir::South);
}

TEST(DecodeReplayChallenge, TheBodyMustReachItsEndChunk)
{
    ChallengeSpec spec = StandardChallenge();
    spec.endChunk = false;
    EXPECT_EQ(Decode(spec).error, Error::InvalidMap);
    // The low byte 0x21 alone does not make an end chunk. 0x2400C021 belongs to another class and
    // leaves the body without an end, while 0x24003021 below is accepted as the legacy form.
    spec.tailChunks.push_back(Words({0x2400C021u}));  // not skippable
    EXPECT_EQ(Decode(spec).error, Error::InvalidMap);
    ChallengeSpec legacyEnd = StandardChallenge();
    legacyEnd.endChunk = false;
    legacyEnd.tailChunks.push_back(Words({0x24003021u}));
    EXPECT_EQ(Decode(legacyEnd).error, Error::Success);
}

TEST(DecodeReplayChallenge, RefusesATruncatedBodyAtEveryLength)
{
    const ChallengeSpec spec = StandardChallenge();
    const std::vector<u8> body = EncodeChallengeBody(spec);
    // The end chunk's own word is not read; everything before it is.
    for (std::size_t length = 4; length + 4 < body.size(); ++length) {
        const std::vector<u8> cut(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(length));
        // The body is cut before it is wrapped, so the container around it is intact and the error
        // has to be InvalidMap.
        EXPECT_EQ(Decode(gbxtest::BuildCompressedGbx(spec.container, cut)).error, Error::InvalidMap) << length;
    }
}

TEST(DecodeReplayChallenge, KeepsLongNamesUpToTheLimit)
{
    ChallengeSpec spec = StandardChallenge();
    // 0x200000 characters are 2 MiB, the longest map name accepted. One character more makes the
    // map invalid.
    spec.mapName = std::string(0x200000, 'n');
    const Decoded decoded = Decode(spec);
    ASSERT_EQ(decoded.error, Error::Success);
    EXPECT_EQ(decoded.metadata.mapName.size(), 0x200000u);
    spec.mapName.push_back('n');
    EXPECT_EQ(Decode(spec).error, Error::InvalidMap);
}

TEST(DecodeReplayChallenge, RefusesTextsThatWouldMultiplyPastTheBudget)
{
    // Each block takes a copy of the map's 2 MiB collection name: 30 fit the
    // 64 MiB budget, 33 do not.
    ChallengeSpec spec = StandardChallenge();
    // The name is written once but copied for each block while decoding, so the size of the body
    // says little about the memory needed. 30 blocks take 60 MiB and 33 take 66 MiB, which is why
    // the budget has to count the copies.
    spec.map.collection = std::string(0x200000, 'c');
    spec.blocks.assign(30, ChallengeBlockSpec{"Block", 0, 1, 1, 1, 0x1000u});
    EXPECT_EQ(Decode(spec).error, Error::Success);
    spec.blocks.assign(33, ChallengeBlockSpec{"Block", 0, 1, 1, 1, 0x1000u});
    EXPECT_EQ(Decode(spec).error, Error::InvalidMap);
}

}  // namespace replay_challenge_decoder_test
