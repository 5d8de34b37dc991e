/*
 * Reads identifiers from an archive body and checks the table that lets later ones refer back to
 * names read earlier. A test writes the words, Open points the reader at them and resets the
 * table, and Read decodes one identifier at a time. Results depend on this order, because the
 * version word is met on the first read and names are numbered as they arrive. A failed read must
 * leave the reader where it began.
 */
#include "engine/core/nod/CMwId.h"
#include "format/static_solid/body/ArchiveBodyReader.h"
#include "format/static_solid/body/PackEntryBodyRange.h"
#include "format/static_solid/stream/ArchiveMwIdTable.h"
#include "support/gbx/ChunkWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace archive_mw_id_table_test {

using DodoFormat::ArchiveBodyReader;
using DodoFormat::ArchiveMwIdTable;
using gbxtest::ChunkWriter;

class ArchiveMwIdTableTest : public ::testing::Test {
protected:
    void Open(const ChunkWriter& writer)
    {
        // The bytes are copied into a member because the reader works on that memory after Open
        // returns, when the writer may be gone.
        bytes_ = writer.Data();
        ASSERT_TRUE(reader_.OpenMemory(&range_, bytes_.data(), static_cast<u32>(bytes_.size())));
        table_ = ArchiveMwIdTable{};
        table_.ResetForOpen();
    }

    bool Read(CMwId& id, std::string* text = nullptr)
    {
        // Sixteen bytes leave room for 15 characters and the terminator.
        char buffer[16] = {};
        const bool ok = DodoFormat::ReadArchiveMwId(table_, reader_, &id, buffer, sizeof buffer);
        if (text != nullptr) {
            *text = buffer;
        }
        return ok;
    }

    DodoFormat::PackEntryBodyRange range_;
    std::vector<u8> bytes_;
    ArchiveBodyReader reader_;
    ArchiveMwIdTable table_;
};

TEST_F(ArchiveMwIdTableTest, VersionThreeKeepsNamesForLookBack)
{
    ChunkWriter writer;
    // The second Body is a look-back to the first. It returns the same text and adds no entry, so
    // the table ends with two names.
    writer.Id("Body").Id("Wheel", ChunkWriter::TranslatedName).Id("Body").IdNumber(42).IdNone();
    Open(writer);
    CMwId id;
    std::string text;
    ASSERT_TRUE(Read(id, &text));
    EXPECT_EQ(table_.Version(), 3);
    EXPECT_EQ(id, CMwId::CreateFromLocalName("Body"));
    EXPECT_EQ(text, "Body");
    ASSERT_TRUE(Read(id));
    EXPECT_EQ(id.Kind(), CMwId::EKind::TranslatedName);
    ASSERT_TRUE(Read(id, &text));
    EXPECT_EQ(id, CMwId::CreateFromLocalName("Body"));
    EXPECT_EQ(text, "Body");
    EXPECT_EQ(table_.LastName(), "Body");
    ASSERT_TRUE(Read(id, &text));
    EXPECT_EQ(id, CMwId::CreateFromNumber(42));
    EXPECT_TRUE(text.empty());
    // An identifier without a name clears the last name, so the earlier Body cannot be taken for
    // the name of 42.
    EXPECT_FALSE(table_.HasLastName());
    ASSERT_TRUE(Read(id));
    EXPECT_TRUE(id.IsInvalid());
    EXPECT_EQ(table_.Entries().size(), 2u);
}

TEST_F(ArchiveMwIdTableTest, TheTableStopsGrowingAtItsCapacity)
{
    ChunkWriter writer;
    // The inclusive bound writes one name more than the table can hold, n0 to n128.
    for (u32 i = 0; i <= ArchiveMwIdTable::Capacity; ++i) {
        writer.Id("n" + std::to_string(i));
    }
    // Look-back indices count from one, so this word asks for the 129th name.
    writer.IdWord(ChunkWriter::LocalName | (ArchiveMwIdTable::Capacity + 1));
    Open(writer);
    CMwId id;
    for (u32 i = 0; i <= ArchiveMwIdTable::Capacity; ++i) {
        ASSERT_TRUE(Read(id)) << i;
    }
    EXPECT_EQ(id, CMwId::CreateFromLocalName("n128"));
    EXPECT_EQ(table_.Entries().size(), ArchiveMwIdTable::Capacity);
    // The 129th name was read but cannot be looked back to.
    const u32 before = reader_.Position();
    EXPECT_FALSE(Read(id));
    EXPECT_EQ(reader_.Position(), before);
}

TEST_F(ArchiveMwIdTableTest, LegacyVersionOneCarriesTexts)
{
    struct Case {
        u32 word;
        const char* text;
        bool ok;
        CMwId expected;
    };
    // In version one the kind word is followed by text, and a number is written in decimal.
    // 4294967295 is the largest 32-bit value and passes; one more overflows. Trailing letters,
    // empty texts and kind 4 fail.
    const Case cases[] = {
        {1, "Local", true, CMwId::CreateFromLocalName("Local")},
        {3, "4294967295", true, CMwId::CreateFromNumber(0xFFFFFFFFu)},
        {3, "4294967296", false, {}},
        {3, "12a", false, {}},
        {3, "", false, {}},
        {1, "", false, {}},
        {4, "x", false, {}},
    };
    for (const Case& c : cases) {
        ChunkWriter writer;
        writer.U32(1).U32(c.word).String(c.text);
        Open(writer);
        CMwId id;
        EXPECT_EQ(Read(id), c.ok) << c.word << " " << c.text;
        if (c.ok) {
            EXPECT_EQ(id, c.expected);
        } else {
            // The version word was already consumed when the failure came, yet it is given back as
            // well.
            EXPECT_EQ(reader_.Position(), 0u);
        }
    }
    ChunkWriter none;
    none.U32(1).U32(0);
    Open(none);
    // The identifier starts out valid, so finding it invalid proves that the read wrote to it.
    CMwId id = CMwId::CreateFromNumber(3);
    ASSERT_TRUE(Read(id));
    EXPECT_TRUE(id.IsInvalid());
    // Kind zero has no text after it, which leaves two words of four bytes.
    EXPECT_EQ(reader_.Position(), 8u);
}

TEST_F(ArchiveMwIdTableTest, OtherVersionsFollowTheirOwnRules)
{
    // Version 2: every name carries its text, whatever its index.
    ChunkWriter versionTwo;
    versionTwo.U32(2).U32(ChunkWriter::LocalName | 7).String("Seven");
    Open(versionTwo);
    CMwId id;
    ASSERT_TRUE(Read(id));
    EXPECT_EQ(id, CMwId::CreateFromLocalName("Seven"));
    EXPECT_TRUE(table_.Entries().empty());

    // Without a version word a look-back index has nothing to look back to.
    ChunkWriter noVersion;
    noVersion.U32(ChunkWriter::LocalName | 1);
    Open(noVersion);
    EXPECT_FALSE(Read(id));

    // The fourth kind has no identifier; a truncated text fails and moves nothing.
    ChunkWriter fourth;
    fourth.U32(3).U32(0xC0000005u);
    Open(fourth);
    EXPECT_FALSE(Read(id));
    // The version is back at zero too, so a retry from the start would meet the version word
    // afresh.
    EXPECT_EQ(table_.Version(), 0);
    EXPECT_EQ(reader_.Position(), 0u);

    ChunkWriter truncated;
    // The text claims ten bytes, but three follow.
    truncated.U32(3).U32(ChunkWriter::LocalName).U32(10).Bytes("abc", 3);
    Open(truncated);
    EXPECT_FALSE(Read(id));
    EXPECT_EQ(reader_.Position(), 0u);
}

TEST_F(ArchiveMwIdTableTest, TextIsCutToTheCallersCapacity)
{
    ChunkWriter writer;
    writer.Id(std::string(20, 'q'));
    Open(writer);
    CMwId id;
    std::string text;
    ASSERT_TRUE(Read(id, &text));
    EXPECT_EQ(text, std::string(15, 'q'));
    // Just the caller's copy is cut to 15 characters; the identifier keeps all 20.
    EXPECT_EQ(id.Name(), std::string(20, 'q'));
    EXPECT_FALSE(DodoFormat::ReadArchiveMwIdInto(table_, reader_, nullptr));
}

}  // namespace archive_mw_id_table_test
