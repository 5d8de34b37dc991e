/*
 * Checks the readers of key-values, key-tracks, track and transform nodes, mainly by the bytes a
 * chunk consumed. A key block does not store how many tracks its keys have: that number comes from
 * the key-tracks node named by the source chunk, so the source must be read first. KeyValues
 * builds this order with the tracks inline, and the tests vary or break it.
 */
#include "FamilyReaderFixture.h"

#include "support/static_solid/TrackNodeWriters.h"

#include <gtest/gtest.h>

#include <vector>

namespace track_node_reader_test {

using solidtest::InlineNodeRef;
using solidtest::KeyTracksClass;
using solidtest::KeyValuesClass;
using solidtest::NodeRefTo;
using solidtest::StaticSolidFileWriter;

using TrackNodeReaderTest = solidtest::FamilyReaderTest;

// A key-values node whose key tracks (node 1, with trackCount tracks) are
// stored inline ahead of its key block.
solidtest::StaticSolidFile KeyValues(u32 trackCount, u32 keyCount)
{
    return solidtest::NodeFile(
        KeyValuesClass,
        [=](StaticSolidFileWriter& writer) {
            solidtest::WriteKeySource(writer, InlineNodeRef(1, KeyTracksClass, [=](StaticSolidFileWriter& w) {
                                          solidtest::WriteKeyTracks(w, trackCount);
                                      }));
            // Uses the same trackCount as the inline list, since the reader sizes the keys from
            // that list alone.
            solidtest::WriteKeyBlock(writer, keyCount, trackCount);
        },
        2);
}

TEST_F(TrackNodeReaderTest, AKeyBlockHasKeysForEveryTrackOfItsSource)
{
    ASSERT_TRUE(Parse(KeyValues(3, 2)));
    // Two keys for three tracks at 28 bytes each make 168, and the count word brings it to 172.
    EXPECT_EQ(Consumed(KeyValuesClass + 1), 4u + 2 * 3 * 28);
    // Without tracks the keys carry nothing, however many.
    ASSERT_TRUE(Parse(KeyValues(0, 0x100000u)));
    // Only the count word is taken: 0x100000 keys times zero tracks is zero bytes.
    EXPECT_EQ(Consumed(KeyValuesClass + 1), 4u);
}

TEST_F(TrackNodeReaderTest, AKeyBlockNeedsItsSourceFirst)
{
    EXPECT_FALSE(ParseNode(KeyValuesClass, [](StaticSolidFileWriter& writer) {
        solidtest::WriteKeyBlock(writer, 1, 0);
    }));
    // A source that is no key-tracks node read before, or none.
    for (const u32 source : {1u, 0xFFFFFFFFu}) {
        // Index 1 is within the two declared nodes but was not read, so the reference itself is
        // refused without a key block following.
        EXPECT_FALSE(ParseNode(
            KeyValuesClass, [=](StaticSolidFileWriter& writer) { solidtest::WriteKeySource(writer, NodeRefTo(source)); },
            2));
    }
}

TEST_F(TrackNodeReaderTest, TheLastTrackListOfANodeCounts)
{
    ASSERT_TRUE(Parse(solidtest::NodeFile(
        KeyValuesClass,
        [](StaticSolidFileWriter& writer) {
            solidtest::WriteKeySource(writer, InlineNodeRef(1, KeyTracksClass, [](StaticSolidFileWriter& w) {
                                          solidtest::WriteKeyTracks(w, 5);
                                          // A second track list for the same node, now with two
                                          // tracks. It replaces the five from before instead of
                                          // adding to them.
                                          w.Body().U32(KeyTracksClass + 1).U32(1).Id("N").U32(0).U32(2);
                                          w.Body().Id("T0").U32(0).Id("T1").U32(1).U32(9);
                                      }));
            solidtest::WriteKeyBlock(writer, 1, 2);
        },
        2)));
    // One key for two tracks gives 60 bytes; with the first list it would be 4 + 5 * 28 = 144.
    EXPECT_EQ(Consumed(KeyValuesClass + 1), 4u + 2 * 28);
}

TEST_F(TrackNodeReaderTest, TrackKeysWithAnExtraWordReadIt)
{
    constexpr u32 track = 0x08034000u;
    for (const bool extra : {false, true}) {
        const u32 chunk = extra ? track + 4 : track + 3;
        ASSERT_TRUE(ParseNode(track, [&](StaticSolidFileWriter& writer) {
            writer.Body().U32(chunk);
            // The feed comes ahead of the embedded class word and adds no stored bytes, so the
            // total below leaves it out.
            writer.NodeFeed(0x08029000u);
            writer.Body().U32(0x08029000u).Bytes(std::vector<u8>(16, 0)).End();
            writer.Body().U32(0);
            if (extra) {
                writer.Body().U32(0);
            }
            writer.Body().Id("Key").U32(0);
        }));
        // The id takes 15 bytes: version, name word, length and three letters. The sum is 47, or
        // 51 with the extra word.
        EXPECT_EQ(Consumed(chunk), 4u + 16 + 4 + 4 + (extra ? 4 : 0) + 15 + 4);
    }
}

TEST_F(TrackNodeReaderTest, ATransformSourceMayBeNoneButNotTheOtherNone)
{
    constexpr u32 transform = 0x0804C000u;
    for (const u32 source : {0xFFFFFFFFu, 0xFFFFFFFEu}) {
        const bool read = ParseNode(transform, [=](StaticSolidFileWriter& writer) {
            writer.Body().U32(transform).NodeRef(source).Bytes(std::vector<u8>(16, 0));
        });
        // All ones means no source and is accepted; the value one below it is refused, though the
        // bytes after it are the same.
        EXPECT_EQ(read, source == 0xFFFFFFFFu);
    }
}

}  // namespace track_node_reader_test
