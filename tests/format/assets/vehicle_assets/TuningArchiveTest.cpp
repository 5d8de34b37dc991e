/*
 * Checks the layers that read a tuning set file: the schema table of chunk layouts, opening the
 * archive and finding the active tuning, the bounded cursor, and the decoding of chunks into lists
 * of values. Files are built from CarTuningSpec, opened, and then searched or decoded. Tunings and
 * chunks are located by matching bytes, not by parsing from the start, so ordinary data that looks
 * like an id changes the result, and several tests pin that down. Expected positions are summed
 * from field sizes, so they depend on the exact layout of the built files.
 */
#include "format/assets/vehicle_assets/CarTuningChunkSchema.h"
#include "format/assets/vehicle_assets/TuningArchive.h"
#include "format/assets/vehicle_assets/TuningChunkValues.h"
#include "support/gbx/ChunkWriter.h"
#include "support/vehicle/TuningSetWriter.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>

namespace tuning_archive_test {

using namespace DodoFormat;

using vehicletest::BuildTuningSetFile;
using vehicletest::CarTuningSpec;
using vehicletest::DefaultReal;
using vehicletest::TuningSetFileOptions;

// Writes a chunk's field kinds as a string with one digit per field, so whole layouts can be
// compared at once. An id without a schema row gives "none". The digit form holds for kinds 0 to
// 9.
std::string KindsOf(u32 chunkId)
{
    const CarTuningChunkSchema* row = FindCarTuningChunkSchema(chunkId);
    if (row == nullptr) {
        return "none";
    }
    std::string kinds;
    for (u32 i = 0; i < row->fieldCount; ++i) {
        kinds.push_back(static_cast<char>('0' + row->kinds[i]));
    }
    return kinds;
}

// The smallest tuning that opening can find. A start is recognised by id 0x0A029000 with id
// 0x0A029001 52 bytes later, so these two chunks must come first and in this order.
CarTuningSpec MinimalTuning()
{
    CarTuningSpec spec;
    spec.Add(0x0A029000);
    spec.Add(0x0A029001);
    return spec;
}

TEST(CarTuningChunkSchemaTest, RowsGiveTheFieldLayouts)
{
    const std::pair<u32, const char*> rows[] = {
        {0x0A029000, "000000000000"},
        {0x0A029001, "5"},
        {0x0A029004, "2"},
        {0x0A029010, "10"},
        {0x0A02902B, "3001"},
        {0x0A029035, "2"},
        {0x0A029046, "000333"},
        {0x0A029057, "4"},
        {0x0A02905B, "30"},
        {0x0A02905D, "003300000000010010000330000004441"},
        {0x0A029060, "00011"},
        {0x0A029066, "0"},
        {0x0A029003, "none"},
        {0x0A029008, "none"},
        {0x0A02900A, "none"},
        {0x0A02902F, "none"},
        {0x0A02904A, "none"},
        {0x0A02904B, "none"},
    };
    for (const auto& [id, kinds] : rows) {
        EXPECT_EQ(KindsOf(id), kinds) << std::hex << id;
    }
    // Counts the rows over the whole id range, so a row added or dropped anywhere in it is noticed
    // even if its id is not in the list above.
    u32 count = 0;
    for (u32 id = 0x0A029000; id <= 0x0A0290FF; ++id) {
        count += FindCarTuningChunkSchema(id) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(count, 80u);
}

TEST(TuningArchiveTest, OpensAndFindsTheActiveRange)
{
    const std::vector<CarTuningSpec> tunings = {MinimalTuning(), MinimalTuning(), MinimalTuning()};
    for (u32 active = 0; active < 3; ++active) {
        const std::vector<u8> bytes = BuildTuningSetFile(tunings, active);
        TuningArchive archive;
        ASSERT_EQ(OpenTuningArchive(archive, bytes), TuningArchiveOpenStatus::Opened);
        EXPECT_EQ(archive.tuningCount, 3u);
        EXPECT_EQ(archive.activeIndex, active);
        // The body starts at 29. The class id lies at offset 9 and the user data size at 13, as
        // the malformed files below show, so the user data starts at 17.
        EXPECT_EQ(archive.bodyStart, 17u + 4u + 8u);
        // Each tuning is its 8-byte prefix, 56 + 8 bytes of chunks and an end marker.
        const u64 tuningSize = 8 + 52 + 8 + 4;
        // The body opens with 12 bytes, its class, version and tuning count, and then comes the
        // 8-byte prefix of the first tuning. The first range therefore begins at 29 + 20 = 49, on
        // the first chunk id and not on the prefix, and with 72 bytes per tuning the next two
        // begin at 121 and 193.
        const u64 firstStart = archive.bodyStart + 12 + 8;
        EXPECT_EQ(archive.activeBegin, firstStart + active * tuningSize);
        // A range runs to the start of the next one, so it also covers the end marker and the next
        // tuning's prefix. The last range stops 8 bytes before the end of the file, at 257 of 265
        // bytes here.
        const u64 end = active == 2 ? bytes.size() - 8 : firstStart + (active + 1) * tuningSize;
        EXPECT_EQ(archive.activeEnd, end);
    }
}

TEST(TuningArchiveTest, RefusesMalformedFiles)
{
    const std::vector<u8> good = BuildTuningSetFile(MinimalTuning());
    // Returns a copy of the valid file with four bytes at offset overwritten, low byte first, so a
    // case differs from a good file in a single word.
    auto with = [&](std::size_t offset, u32 value) {
        std::vector<u8> bytes = good;
        for (int i = 0; i < 4; ++i) {
            bytes[offset + i] = static_cast<u8>(value >> (8 * i));
        }
        return bytes;
    };
    TuningSetFileOptions external;
    external.externalCount = 1;
    TuningSetFileOptions zero;
    zero.declaredCount = 0;
    TuningSetFileOptions tooMany;
    tooMany.declaredCount = 257;
    TuningSetFileOptions two;
    two.declaredCount = 2;
    std::vector<u8> notGbx = good;
    notGbx[0] = 'X';
    const std::size_t body = 17 + 4 + 8;

    struct Case {
        const char* what;
        std::vector<u8> bytes;
        TuningArchiveOpenStatus status;
    };
    // The status tells how far opening got: header faults give NotTuningSet, faults in the class,
    // version or count of the body give BadBodyHeader. The count must lie between 1 and 256, and
    // the active index must be below it. In the last row the file declares two tunings but holds
    // one start.
    const Case cases[] = {
        {"empty", {}, TuningArchiveOpenStatus::EmptyInput},
        {"24 bytes", std::vector<u8>(good.begin(), good.begin() + 24), TuningArchiveOpenStatus::NotTuningSet},
        {"no magic", notGbx, TuningArchiveOpenStatus::NotTuningSet},
        {"other class", with(9, 0x0A029000), TuningArchiveOpenStatus::NotTuningSet},
        {"user data past the end", with(13, 0x7FFFFFFF), TuningArchiveOpenStatus::NotTuningSet},
        {"external references", BuildTuningSetFile({MinimalTuning()}, 0, external),
         TuningArchiveOpenStatus::NotTuningSet},
        {"body class", with(body, 0x0A030001), TuningArchiveOpenStatus::BadBodyHeader},
        {"body version", with(body + 4, 9), TuningArchiveOpenStatus::BadBodyHeader},
        {"N = 0", BuildTuningSetFile({MinimalTuning()}, 0, zero), TuningArchiveOpenStatus::BadBodyHeader},
        {"N = 257", BuildTuningSetFile({MinimalTuning()}, 0, tooMany), TuningArchiveOpenStatus::BadBodyHeader},
        {"no end marker", with(good.size() - 4, 0xFACADE02), TuningArchiveOpenStatus::NoEndMarker},
        {"A = N", BuildTuningSetFile({MinimalTuning()}, 1), TuningArchiveOpenStatus::ActiveIndexOutOfRange},
        {"fewer starts than N", BuildTuningSetFile({MinimalTuning()}, 0, two),
         TuningArchiveOpenStatus::TuningCountMismatch},
    };
    for (const Case& c : cases) {
        TuningArchive archive;
        EXPECT_EQ(OpenTuningArchive(archive, c.bytes), c.status) << c.what;
    }
}

TEST(TuningArchiveTest, TwoHundredFiftySixTuningsAreAccepted)
{
    const std::vector<CarTuningSpec> tunings(256, MinimalTuning());
    const std::vector<u8> bytes = BuildTuningSetFile(tunings, 255);
    TuningArchive archive;
    ASSERT_EQ(OpenTuningArchive(archive, bytes), TuningArchiveOpenStatus::Opened);
    EXPECT_EQ(archive.activeEnd, bytes.size() - 8);

    // The declared 256 passes the range check, so the refusal comes from comparing it with the 257
    // starts found.
    std::vector<CarTuningSpec> more(257, MinimalTuning());
    TuningSetFileOptions declared;
    declared.declaredCount = 256;
    EXPECT_EQ(OpenTuningArchive(archive, BuildTuningSetFile(more, 0, declared)),
              TuningArchiveOpenStatus::TuningCountMismatch);
}

TEST(TuningArchiveTest, StartPatternInsideDataCountsAsAnotherTuning)
{
    CarTuningSpec spec = MinimalTuning();
    // 0x0A029013 holds twelve reals; 52 bytes after its first real lies the
    // first real of the chunk that follows.
    spec.Add(0x0A029013);
    // With this id alone the file still opens, because the word 52 bytes later is an ordinary
    // real.
    spec.SetRealBits(0x0A029013, 0, 0x0A029000);
    spec.Add(0x0A029017);
    TuningArchive archive;
    ASSERT_EQ(OpenTuningArchive(archive, BuildTuningSetFile(spec)), TuningArchiveOpenStatus::Opened);

    // This completes the pattern: 12 reals of 4 bytes and the next chunk id make 52 bytes between
    // the two planted words. Two starts are now found where one is declared.
    spec.SetRealBits(0x0A029017, 0, 0x0A029001);
    EXPECT_EQ(OpenTuningArchive(archive, BuildTuningSetFile(spec)), TuningArchiveOpenStatus::TuningCountMismatch);
}

TEST(TuningArchiveTest, FindChunkTakesTheFirstMatchingBytesInTheActiveRange)
{
    CarTuningSpec spec = MinimalTuning();
    spec.Add(0x0A029013);
    spec.Add(0x0A029057);
    const std::vector<u8> honest = BuildTuningSetFile(spec);
    TuningArchive archive;
    ASSERT_EQ(OpenTuningArchive(archive, honest), TuningArchiveOpenStatus::Opened);
    u64 position = 0;
    ASSERT_TRUE(archive.FindChunk(0x0A029057, position));
    // Past the first chunk (52 bytes), the second (8) and 0x0A029013 (its id and twelve reals, 4 +
    // 48), that is 112 bytes into the range. The position is that of the id itself, not of the
    // data after it.
    const u64 chunkStart = archive.activeBegin + 52 + 8 + 4 + 48;
    EXPECT_EQ(position, chunkStart);
    EXPECT_FALSE(archive.FindChunk(0x0A02905D, position));

    // A real whose bits equal the id is found first.
    spec.SetRealBits(0x0A029013, 5, 0x0A029057);
    // Real 5 lies 4 + 5 * 4 = 24 bytes into its chunk, so the match moves to 84 bytes into the
    // range. Code that reads from a found position must be ready for data that is not a chunk.
    ASSERT_EQ(OpenTuningArchive(archive, BuildTuningSetFile(spec)), TuningArchiveOpenStatus::Opened);
    ASSERT_TRUE(archive.FindChunk(0x0A029057, position));
    EXPECT_EQ(position, archive.activeBegin + 52 + 8 + 4 + 20);
}

TEST(TuningArchiveCursorTest, ReadsAreBoundedByTheFile)
{
    TuningArchive archive;
    gbxtest::ChunkWriter out;
    // Twenty bytes: a count of 2 at offset 0, its two reals at 4 and 8, a count of 4096 at 12 and
    // a last word at 16.
    out.U32(2).Real(1.5f).Real(-2.0f).U32(4096).U32(7);
    archive.bytes = out.Data();

    TuningArchiveCursor cursor(archive, 0);
    std::vector<float> values;
    ASSERT_TRUE(cursor.ReadRealArray(values, 4096));
    EXPECT_EQ(values, (std::vector<float>{1.5f, -2.0f}));
    EXPECT_EQ(cursor.Position(), 12u);
    // A count beyond the bytes that follow fails.
    EXPECT_FALSE(TuningArchiveCursor(archive, 12).SkipNatArray(4096));
    // The count 4096 is within the limit passed in, but its data would need 16384 bytes and 4 are
    // left.
    EXPECT_FALSE(TuningArchiveCursor(archive, 12).ReadRealArray(values, 4096));
    // A failed read clears the values left by the earlier successful one.
    EXPECT_TRUE(values.empty());
    // The bound applies before the size.
    EXPECT_FALSE(TuningArchiveCursor(archive, 0).ReadRealArray(values, 1));
    u32 word = 0;
    // Starts on the last word, so one read succeeds and the cursor then stands at the end of the
    // file, where both reading and skipping fail.
    TuningArchiveCursor tail(archive, 16);
    EXPECT_TRUE(tail.ReadNat(word));
    EXPECT_EQ(word, 7u);
    EXPECT_FALSE(tail.ReadNat(word));
    EXPECT_FALSE(tail.SkipNat());
    // A cursor may be created past the end; it fails at its first step.
    EXPECT_FALSE(TuningArchiveCursor(archive, 1000).SkipNat());
}

TEST(TuningArchiveCursorTest, SkipsEmbeddedCurveNodes)
{
    TuningArchive archive;
    gbxtest::ChunkWriter none;
    // This word stands for an absent node, and skipping it uses up four bytes.
    none.U32(0xFFFFFFFF);
    archive.bytes = none.Data();
    TuningArchiveCursor absent(archive, 0);
    EXPECT_TRUE(absent.SkipEmbeddedNode());
    EXPECT_EQ(absent.Position(), 4u);

    gbxtest::ChunkWriter node;
    vehicletest::WriteCurveNode(node, vehicletest::DefaultCurve(0x0A029024, 0));
    archive.bytes = node.Data();
    TuningArchiveCursor present(archive, 0);
    EXPECT_TRUE(present.SkipEmbeddedNode());
    // The skip has to end exactly after the node, since the fields that follow in a chunk are read
    // from there.
    EXPECT_EQ(present.Position(), archive.bytes.size());

    gbxtest::ChunkWriter other;
    // Node class 0x0501A000 is refused here for the chunk inside it. The case below holds no chunk
    // and is refused for its class.
    other.U32(1).U32(0x0501A000).U32(0x05002002).U32(0).End();
    archive.bytes = other.Data();
    EXPECT_FALSE(TuningArchiveCursor(archive, 0).SkipEmbeddedNode());

    gbxtest::ChunkWriter wrongClass;
    wrongClass.U32(1).U32(0x0501B000).End();
    archive.bytes = wrongClass.Data();
    EXPECT_FALSE(TuningArchiveCursor(archive, 0).SkipEmbeddedNode());
}

TEST(TuningChunkValuesTest, DecodesRealsAndNaturalsInFieldOrder)
{
    CarTuningSpec spec = MinimalTuning();
    spec.Add(0x0A029010);
    spec.SetNatural(0x0A029010, 0, 5);
    spec.Add(0x0A02905D);
    // Index 2 counts naturals only: it is the third one in the chunk, which the schema puts in the
    // last field.
    spec.SetNatural(0x0A02905D, 2, 99);
    TuningArchive archive;
    ASSERT_EQ(OpenTuningArchive(archive, BuildTuningSetFile(spec)), TuningArchiveOpenStatus::Opened);
    std::vector<TuningChunkValues> list;
    ASSERT_EQ(DecodeTuningChunkValues(archive, list), TuningChunkDecodeStatus::Decoded);
    // Four chunks, plus one entry for the head of the list and one for the end marker.
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list.front().chunkId, TuningChunkListHeadId);
    EXPECT_TRUE(list.front().reals.empty());
    EXPECT_EQ(list[1].reals.size(), 12u);
    EXPECT_TRUE(list[2].reals.empty());
    // The schema puts the natural before the real in this chunk. They land in separate lists, so
    // each list keeps its own field order but the order between the two is lost.
    EXPECT_EQ(list[3].naturals, (std::vector<u32>{5}));
    EXPECT_EQ(list[3].reals, (std::vector<float>{DefaultReal(0x0A029010, 0)}));
    // The schema string for this chunk has 33 digits, of which 23 are 0 and three are 1. Kind 0
    // fills reals and kind 1 fills naturals; the other seven fields, of kinds 3 and 4, add to
    // neither list.
    EXPECT_EQ(list[4].reals.size(), 23u);
    EXPECT_EQ(list[4].naturals, (std::vector<u32>{0, 0, 99}));
    EXPECT_EQ(std::bit_cast<u32>(list[4].reals[22]), std::bit_cast<u32>(DefaultReal(0x0A02905D, 22)));
    EXPECT_EQ(list.back().chunkId, TuningArchive::EndMarker);
}

TEST(TuningChunkValuesTest, AtMostOneHundredTwentySixChunksBeforeTheEnd)
{
    for (const u32 chunks : {126u, 127u}) {
        CarTuningSpec spec = MinimalTuning();
        while (spec.chunks.size() < chunks) {
            // Repeating one chunk id is enough to reach the limit, so decoding does not refuse
            // duplicates.
            spec.Add(0x0A029005);
        }
        TuningArchive archive;
        ASSERT_EQ(OpenTuningArchive(archive, BuildTuningSetFile(spec)), TuningArchiveOpenStatus::Opened);
        std::vector<TuningChunkValues> list;
        const TuningChunkDecodeStatus status = DecodeTuningChunkValues(archive, list);
        if (chunks == 126) {
            EXPECT_EQ(status, TuningChunkDecodeStatus::Decoded);
            // 126 chunks with the head and end entries make 128.
            EXPECT_EQ(list.size(), 128u);
        } else {
            // The end marker is in the file, but decoding stops before it gets there. The status
            // is the same as for a missing marker, and the list is emptied.
            EXPECT_EQ(status, TuningChunkDecodeStatus::NoEndMarker);
            EXPECT_TRUE(list.empty());
        }
    }
}

TEST(TuningChunkValuesTest, RefusesChunksItCannotStepOver)
{
    struct Case {
        const char* what;
        CarTuningSpec spec;
        TuningChunkDecodeStatus status;
    };
    std::vector<Case> cases;
    {
        CarTuningSpec spec = MinimalTuning();
        spec.Add(0x0A029057);
        // The largest array a chunk may hold; one more value makes the chunk fail even though its
        // data is present.
        spec.SetArray(0x0A029057, 0, std::vector<float>(4096, 0.5f));
        cases.push_back({"array of 4096", spec, TuningChunkDecodeStatus::Decoded});
        spec.SetArray(0x0A029057, 0, std::vector<float>(4097, 0.5f));
        cases.push_back({"array of 4097", spec, TuningChunkDecodeStatus::ChunkFailed});
    }
    {
        CarTuningSpec spec = MinimalTuning();
        // The string gives the writer a layout for a chunk the schema does not know. The decoder
        // has no layout for it, so it cannot tell where the next chunk begins.
        spec.Add(0x0A029008, "00");
        cases.push_back({"chunk without a schema row", spec, TuningChunkDecodeStatus::ChunkFailed});
    }
    {
        CarTuningSpec spec = MinimalTuning();
        spec.Add(0x0A029024);
        spec.SetCurve(0x0A029024, 0, std::nullopt);
        cases.push_back({"absent curve", spec, TuningChunkDecodeStatus::Decoded});
    }
    {
        CarTuningSpec spec = MinimalTuning();
        // Opening still succeeds, since it looks for starts and for the marker at the end of the
        // file. The tuning's own marker is missed only when decoding.
        spec.writeEndMarker = false;
        cases.push_back({"no end marker", spec, TuningChunkDecodeStatus::NoEndMarker});
    }
    for (const Case& c : cases) {
        TuningArchive archive;
        // Each case has to open first, so the status below can come only from decoding.
        ASSERT_EQ(OpenTuningArchive(archive, BuildTuningSetFile(c.spec)), TuningArchiveOpenStatus::Opened) << c.what;
        std::vector<TuningChunkValues> list;
        EXPECT_EQ(DecodeTuningChunkValues(archive, list), c.status) << c.what;
    }
}

}  // namespace tuning_archive_test
