/*
 * Checks the bounded reader for little-endian values, strings and ids, using streams that
 * ChunkWriter builds. A successful read advances the offset; a failed one leaves it where it was.
 * Ids carry more state: the first one may be preceded by a version word, and under version 3 new
 * names enter a table that later ids refer to by index. Reads must therefore follow stream order,
 * and a failed id read has to restore the version and table along with the offset.
 */
#include "format/archive/ArchiveByteReader.h"
#include "support/gbx/ChunkWriter.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace archive_byte_reader_test {

using namespace DodoFormat;

using Codec = DodoFormat::CMwIdArchiveCodec;
using gbxtest::ChunkWriter;

// Keeps the bytes next to the reader, so they live as long as it does. The limit caps how many
// names the id table may hold. An empty stream is passed as null with size zero, which Reset
// accepts.
struct Reader {
    explicit Reader(const ChunkWriter& writer, u32 limit = 16) : bytes(writer.Data())
    {
        EXPECT_TRUE(reader.Reset(bytes.empty() ? nullptr : bytes.data(), static_cast<u32>(bytes.size()), limit));
    }
    std::vector<u8> bytes;
    ArchiveByteReader reader;
};

// Copies the table into a vector so that it can be compared as a whole, including the order in
// which names were added.
std::vector<std::string> Names(const ArchiveByteReader& reader)
{
    return {reader.IdTable().begin(), reader.IdTable().end()};
}

TEST(ArchiveByteReader, ReadsLittleEndianValuesWithinBounds)
{
    ChunkWriter writer;
    writer.U8(0xAB).U32(0x12345678u).Real(-0.0f).String("abc");
    Reader r(writer);
    ArchiveByteReader& reader = r.reader;

    u8 byte = 0;
    u32 word = 0;
    float real = 1.0f;
    std::string text;
    ASSERT_TRUE(reader.ReadNat8(byte));
    EXPECT_EQ(byte, 0xAB);
    ASSERT_TRUE(reader.ReadNat32(word));
    EXPECT_EQ(word, 0x12345678u);
    ASSERT_TRUE(reader.ReadReal(real));
    // Negative zero equals zero numerically; its pattern shows that the sign bit came through.
    EXPECT_EQ(std::bit_cast<u32>(real), 0x80000000u);
    ASSERT_TRUE(reader.ReadString(text));
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(reader.Remaining(), 0u);
    EXPECT_FALSE(reader.ReadNat8(byte));
    EXPECT_FALSE(reader.Skip(1));
    // Moving by nothing succeeds even at the end, and the end itself is a valid place to seek to,
    // one past it is not.
    EXPECT_TRUE(reader.Skip(0));

    EXPECT_TRUE(reader.Seek(reader.Size()));
    EXPECT_FALSE(reader.Seek(reader.Size() + 1));
    // Three bytes remain and the word needs four, so the read fails without consuming the three.
    ASSERT_TRUE(reader.Seek(reader.Size() - 3));
    EXPECT_FALSE(reader.ReadNat32(word));
    EXPECT_EQ(reader.Offset(), reader.Size() - 3);
}

TEST(ArchiveByteReader, ShortReadsFailAndLeaveTheOffset)
{
    ChunkWriter writer;
    writer.U8(1).U8(2).U8(3);
    Reader r(writer);
    u32 word = 0;
    float real = 0.0f;
    EXPECT_FALSE(r.reader.ReadNat32(word));
    EXPECT_FALSE(r.reader.ReadReal(real));
    EXPECT_FALSE(r.reader.Skip(4));
    EXPECT_EQ(r.reader.Offset(), 0u);
    EXPECT_EQ(r.reader.Remaining(), 3u);

    ArchiveByteReader empty;
    // A null pointer with a nonzero size is refused and leaves nothing to read; with size zero it
    // is an ordinary empty stream.
    EXPECT_FALSE(empty.Reset(nullptr, 4, 1));
    EXPECT_EQ(empty.Remaining(), 0u);
    EXPECT_TRUE(empty.Reset(nullptr, 0, 1));
}

TEST(ArchiveByteReader, StringLengthsAreBounded)
{
    struct Case {
        u32 length;
        u32 bytesAfter;
        bool accepted;
    };
    // The length must be compared with the bytes left, not added to the offset first: 4 +
    // 0xFFFFFFFF wraps to 3 in 32 bits and would look as if it fitted.
    const Case cases[] = {
        {0, 0, true},
        {5, 5, true},
        {6, 5, false},
        {0x10000000u, 8, false},
        {0xFFFFFFFFu, 8, false},
    };
    for (const Case& c : cases) {
        ChunkWriter writer;
        writer.U32(c.length).Bytes(std::vector<u8>(c.bytesAfter, 'x'));
        Reader r(writer);
        std::string text = "keep";
        EXPECT_EQ(r.reader.ReadString(text), c.accepted) << c.length;
        if (!c.accepted) {
            // The length word had already been read when the text turned out too short, so the
            // offset must go back to before that word.
            EXPECT_EQ(r.reader.Offset(), 0u);
        }
    }
}

TEST(ArchiveByteReader, VersionThreeNamesUseTheLookbackTable)
{
    ChunkWriter writer;
    writer.Id("Rock").Id("Sand", ChunkWriter::TranslatedName).Id("Rock").IdNumber(17).IdNone();
    // Both top bits are set and the rest is 2, a combination that is neither a name, a number nor
    // none. It is reported as KindOther with the remaining bits, 2, as its number.
    writer.IdWord(0xC0000002u);
    Reader r(writer);
    Codec::Record record;

    ASSERT_TRUE(r.reader.ReadMwId(record));
    // The version word is consumed as part of the first id read and not by a separate call.
    EXPECT_EQ(r.reader.IdVersion(), 3u);
    EXPECT_EQ(record, (Codec::Record{Codec::KindLocalName, 0, "Rock"}));
    ASSERT_TRUE(r.reader.ReadMwId(record));
    EXPECT_EQ(record, (Codec::Record{Codec::KindTranslatedName, 0, "Sand"}));
    const u32 before = r.reader.Offset();
    ASSERT_TRUE(r.reader.ReadMwId(record));
    EXPECT_EQ(r.reader.Offset(), before + 4);  // the back reference carries no text
    EXPECT_EQ(record.name, "Rock");
    ASSERT_TRUE(r.reader.ReadMwId(record));
    EXPECT_EQ(record, (Codec::Record{Codec::KindNumber, 17, ""}));
    ASSERT_TRUE(r.reader.ReadMwId(record));
    EXPECT_EQ(record.kind, Codec::KindNone);
    ASSERT_TRUE(r.reader.ReadMwId(record));
    EXPECT_EQ(record, (Codec::Record{Codec::KindOther, 2, ""}));
    // The repeated name, the number, the none id and the other id add nothing; the table holds the
    // two names that came with text.
    EXPECT_EQ(Names(r.reader), (std::vector<std::string>{"Rock", "Sand"}));
}

TEST(ArchiveByteReader, IdFailuresLeaveTheReaderUnchanged)
{
    struct Case {
        const char* what;
        std::vector<u32> words;
    };
    // In most rows the version word is read successfully before the failure, so the reader has to
    // undo it too. Index 1 points into a table that is still empty, and the length of 10 has no
    // text behind it.
    const Case cases[] = {
        {"index past the table", {3, 0x40000001u}},
        {"name without text", {3, 0x40000000u, 0}},
        {"truncated text", {3, 0x40000000u, 10}},
        {"version word alone", {3}},
        {"index without version", {0x40000002u}},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        ChunkWriter writer;
        for (const u32 word : c.words) {
            writer.U32(word);
        }
        Reader r(writer);
        Codec::Record record;
        EXPECT_FALSE(r.reader.ReadMwId(record)) << c.what;
        EXPECT_EQ(r.reader.Offset(), 0u) << c.what;
        EXPECT_EQ(r.reader.IdVersion(), 0u) << c.what;
        EXPECT_TRUE(r.reader.IdTable().empty()) << c.what;
    }
}

TEST(ArchiveByteReader, FullTableRefusesNewNames)
{
    ChunkWriter writer;
    writer.Id("A").Id("B").Id("A").Id("C");
    // Room for two names: A and B fill the table, the second A is a reference and needs no slot,
    // and C is refused although its text is complete.
    Reader r(writer, 2);
    Codec::Record record;
    ASSERT_TRUE(r.reader.ReadMwId(record));
    ASSERT_TRUE(r.reader.ReadMwId(record));
    ASSERT_TRUE(r.reader.ReadMwId(record));  // a back reference still works
    EXPECT_EQ(record.name, "A");
    const u32 before = r.reader.Offset();
    EXPECT_FALSE(r.reader.ReadMwId(record));
    EXPECT_EQ(r.reader.Offset(), before);
}

TEST(ArchiveByteReader, VersionTwoAndUnversionedNamesAlwaysCarryText)
{
    ChunkWriter v2;
    // Both ids are written with their text. Nothing remaining after two reads shows that the
    // second was not taken for a table reference.
    v2.SetIdVersion(2).Id("Rock").Id("Rock");
    Reader r2(v2);
    Codec::Record record;
    ASSERT_TRUE(r2.reader.ReadMwId(record));
    ASSERT_TRUE(r2.reader.ReadMwId(record));
    EXPECT_EQ(record.name, "Rock");
    EXPECT_EQ(r2.reader.IdVersion(), 2u);
    EXPECT_TRUE(r2.reader.IdTable().empty());
    EXPECT_EQ(r2.reader.Remaining(), 0u);

    // A none word before any version leaves the version open for a later word.
    ChunkWriter open;
    // The first name is read while no version is known and is not tabled. The word 3 then sets the
    // version, and the same read goes on to the name behind it, which is tabled.
    open.IdWord(0xFFFFFFFFu).IdWord(0x40000000u).String("Free").IdWord(3).IdWord(0x40000000u).String("Kept");
    Reader ro(open);
    ASSERT_TRUE(ro.reader.ReadMwId(record));
    EXPECT_EQ(ro.reader.IdVersion(), 0u);
    ASSERT_TRUE(ro.reader.ReadMwId(record));
    EXPECT_EQ(record.name, "Free");
    EXPECT_TRUE(ro.reader.IdTable().empty());
    ASSERT_TRUE(ro.reader.ReadMwId(record));
    EXPECT_EQ(ro.reader.IdVersion(), 3u);
    EXPECT_EQ(Names(ro.reader), (std::vector<std::string>{"Kept"}));
}

TEST(ArchiveByteReader, VersionOneLegacyIds)
{
    struct Case {
        std::vector<u8> tail;  // after the version word
        bool accepted;
        Codec::Record expected;
    };
    // Builds a version 1 id: a kind word, followed by a string unless the kind is 0.
    auto word = [](u32 w, const std::string& text) {
        ChunkWriter out;
        out.U32(w);
        if (w != 0) {
            out.String(text);
        }
        return out.Data();
    };
    // Numbers are stored as decimal text and must fit 32 bits: 4294967295 is the largest accepted,
    // and one more is refused. Trailing letters, empty text, an unknown kind and an empty name
    // fail as well.
    const Case cases[] = {
        {word(0, ""), true, {Codec::KindNone, 0, ""}},
        {word(1, "Local"), true, {Codec::KindLocalName, 0, "Local"}},
        {word(2, "Shown"), true, {Codec::KindTranslatedName, 0, "Shown"}},
        {word(3, "4294967295"), true, {Codec::KindNumber, 0xFFFFFFFFu, ""}},
        {word(3, "4294967296"), false, {}},
        {word(3, "12x"), false, {}},
        {word(3, ""), false, {}},
        {word(4, "x"), false, {}},
        {word(1, ""), false, {}},
    };
    for (const Case& c : cases) {
        ChunkWriter writer;
        writer.U32(1).Bytes(c.tail);
        Reader r(writer);
        Codec::Record record;
        EXPECT_EQ(r.reader.ReadMwId(record), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(record, c.expected);
            EXPECT_EQ(r.reader.Remaining(), 0u);
        }
    }
}

TEST(ArchiveByteReader, CopiesCarryTheVersionAndTable)
{
    ChunkWriter writer;
    writer.Id("Rock").Id("Rock").Id("Sand");
    Reader r(writer);
    Codec::Record record;
    ASSERT_TRUE(r.reader.ReadMwId(record));

    // Taken after the first name was read, so the copy can resolve the next id, a reference, only
    // if the table came along with the offset.
    ArchiveByteReader copy = r.reader;
    ASSERT_TRUE(copy.ReadMwId(record));
    EXPECT_EQ(record.name, "Rock");
    ASSERT_TRUE(copy.ReadMwId(record));
    EXPECT_EQ(copy.IdTable().size(), 2u);
    // The first reader is not moved by reads on the copy.
    EXPECT_EQ(r.reader.IdTable().size(), 1u);
    ASSERT_TRUE(r.reader.ReadMwId(record));
    EXPECT_EQ(record.name, "Rock");
}

TEST(ArchiveByteReader, EveryTruncationOfAnIdStreamFailsCleanly)
{
    ChunkWriter writer;
    writer.Id("Rock").Id("Sand").Id("Rock");
    const std::vector<u8>& full = writer.Data();
    // The last id needs the final byte of the stream, so a cut can leave two readable ids at the
    // most. The loop ends because a successful read consumes bytes and the supply is finite.
    for (u32 cut = 0; cut < full.size(); ++cut) {
        ArchiveByteReader reader;
        ASSERT_TRUE(reader.Reset(full.data(), cut, 8));
        Codec::Record record;
        u32 reads = 0;
        while (reader.ReadMwId(record)) {
            ++reads;
        }
        EXPECT_LT(reads, 3u) << cut;
        EXPECT_LE(reader.Offset(), cut);
    }
}

}  // namespace archive_byte_reader_test
