/*
 * Feeds hand-built chunk streams to the vehicle and plug node readers and checks which chunks are
 * accepted and how many bytes they take. ParseNode runs a whole root node, written by the lambda,
 * and Consumed then reports the payload size of a chunk from that run. ReadAlone hands a single
 * payload to one reader function, which lets a class and a chunk id be paired freely. Results are
 * kept in the fixture between calls, so Consumed has to follow the parse it asks about.
 */
#include "FamilyReaderFixture.h"

#include "support/static_solid/VehicleNodeWriters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vehicle_node_reader_test {

using solidtest::CarTuningClass;
using solidtest::StaticSolidFileWriter;
using solidtest::WheelSettingsClass;

using VehicleNodeReaderTest = solidtest::FamilyReaderTest;

TEST_F(VehicleNodeReaderTest, ATuningNameOfFourCharactersOrMoreEntersTheCipher)
{
    // "Car" has three characters and expects no feed; "Cars" sits exactly on the limit of four and
    // expects one.
    for (const std::string name : {"Car", "Cars", "CarSport"}) {
        ASSERT_TRUE(ParseNode(CarTuningClass,
                              [&](StaticSolidFileWriter& writer) { solidtest::WriteTuningName(writer, name); }));
        DodoFormat::ArchiveParseSummary summary;
        Stream().CopySummary(summary);
        // The root feeds its parent class; a long name feeds once more.
        EXPECT_EQ(summary.referencedFeedCount, name.size() >= 4 ? 1u : 0u) << name;
    }
}

TEST_F(VehicleNodeReaderTest, TuningChunksFollowTheSchemaOrTheirSize)
{
    ASSERT_TRUE(ParseNode(CarTuningClass, [](StaticSolidFileWriter& writer) {
        // Twelve reals in the schema, then two chunks of fixed size.
        writer.Body().U32(CarTuningClass).Bytes(std::vector<u8>(48, 0));
        writer.Body().U32(CarTuningClass + 0x11).Bytes(std::vector<u8>(36, 0));
        writer.Body().U32(CarTuningClass + 0x4C);
    }));
    // Consumed counts the payload without the chunk id: twelve reals of four bytes give 48.
    EXPECT_EQ(Consumed(CarTuningClass), 48u);
    EXPECT_EQ(Consumed(CarTuningClass + 0x11), 36u);
    EXPECT_EQ(Consumed(CarTuningClass + 0x4C), 0u);
}

TEST_F(VehicleNodeReaderTest, TheGroupCountOfTheStreamSizesLaterWheelChunks)
{
    ASSERT_TRUE(ParseNode(WheelSettingsClass, [](StaticSolidFileWriter& writer) {
        // The count has to come before the entries, because the reader takes it from the stream
        // state when it sizes them.
        solidtest::WriteWheelGroupCount(writer, 2);
        solidtest::WriteWheelGroupEntries(writer, 2);
    }));
    // With two groups this adds up to 21 + 24 + 4 + 32 + 4 = 85 bytes.
    EXPECT_EQ(Consumed(WheelSettingsClass + 0x10), (4u + 4 + 4 + 5 + 4) + 3 * (4 + 4) + 4 + 4 * (4 + 4) + 4);

    // A count above the limit is kept but marks the count invalid.
    EXPECT_FALSE(ParseNode(WheelSettingsClass,
                           [](StaticSolidFileWriter& writer) { solidtest::WriteWheelGroupCount(writer, 0x100001u); }));
    const std::vector<u8> noGroups;
    EXPECT_FALSE(ReadAlone(DodoFormat::ReadVehicleAuxiliaryNodeChunk, WheelSettingsClass, WheelSettingsClass + 0x09,
                           noGroups));
}

TEST_F(VehicleNodeReaderTest, UnlistedChunksOfKnownClassesFail)
{
    // The payload is longer than the accepted chunks need, so a refusal comes from the pairing of
    // class and chunk id and not from running out of bytes.
    const std::vector<u8> payload(64, 0);
    EXPECT_FALSE(ReadAlone(DodoFormat::ReadVehicleAuxiliaryNodeChunk, 0x0A010000u, 0x0A010000u, payload));
    EXPECT_FALSE(ReadAlone(DodoFormat::ReadVehicleAuxiliaryNodeChunk, 0x0A010000u, 0x0A010001u, payload));
    EXPECT_TRUE(ReadAlone(DodoFormat::ReadVehicleAuxiliaryNodeChunk, 0x0A010000u, 0x0A010003u, payload));
    // The same chunk id is refused under class 0x04005000 and accepted under 0x04007000 below.
    EXPECT_FALSE(ReadAlone(DodoFormat::ReadPlugNodeChunk, 0x04005000u, 0x04007002u, payload));
    u32 consumed = 0;
    EXPECT_TRUE(ReadAlone(DodoFormat::ReadPlugNodeChunk, 0x04007000u, 0x04007002u, payload, &consumed));
    // The reader stops after its 24 bytes and leaves the other 40 of the payload unread.
    EXPECT_EQ(consumed, 24u);
}

TEST_F(VehicleNodeReaderTest, ABitmapBindingFlagAnnouncesItsBlock)
{
    constexpr u32 binding = 0x09012000u;
    // Flag 2 stands for the values that are neither absent nor present; the reader must refuse it
    // instead of treating it as true.
    for (const u8 flag : {u8{0}, u8{1}, u8{2}}) {
        const bool read = ParseNode(binding, [&](StaticSolidFileWriter& writer) {
            writer.Body().U32(0x09047007u).U32(0).NoNode().U8(flag);
            if (flag == 1) {
                writer.Body().Bytes(std::vector<u8>(24, 0));
            }
        });
        EXPECT_EQ(read, flag <= 1) << int(flag);
        if (flag <= 1) {
            // The fixed part is a word, a node reference and the flag byte, 4 + 4 + 1 = 9 bytes;
            // flag 1 brings it to 33.
            EXPECT_EQ(Consumed(0x09047007u), 9u + (flag == 1 ? 24 : 0));
        }
    }
}

}  // namespace vehicle_node_reader_test
