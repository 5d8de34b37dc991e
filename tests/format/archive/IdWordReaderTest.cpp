/*
 * Feeds hand-built byte streams to an IdWordReader and checks what each stored id word becomes,
 * through Read, which reports the raw form, and through ReadRecord, which yields a codec record or
 * refuses. The reader keeps state between calls: the version word, once seen, and the table of
 * texts that lookback words point into. Words therefore have to be read in stream order with one
 * reader.
 */
#include "format/archive/IdWordReader.h"
#include "support/gbx/ChunkWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace id_word_reader_test {

using namespace DodoFormat;

using Codec = CMwIdArchiveCodec;
using Form = StoredIdWord::EForm;
using gbxtest::ChunkWriter;

// Owns the written bytes beside the cursor that walks them, because the cursor is built from a raw
// pointer and a length. bytes must stay declared before cursor: members initialise in declaration
// order.
struct Body {
    explicit Body(const ChunkWriter& writer) : bytes(writer.Data()), cursor(bytes.data(), static_cast<u32>(bytes.size())) {}
    std::vector<u8> bytes;
    ByteCursor cursor;
};

TEST(IdWordReader, VersionThreeKeepsTextsForLookbackWords)
{
    ChunkWriter w;
    // A name word with payload 0 brings its text along, and version 3 stores that text. Entries
    // count from one, so 0x40000001 finds "Rock" and 0x40000002 points past the single entry.
    w.U32(3).U32(Codec::KindLocalName << 30).String("Rock").U32(0x40000001u).U32(0x40000002u).U32(0xFFFFFFFFu);
    Body body(w);
    IdWordReader ids;
    StoredIdWord id;
    ASSERT_TRUE(ids.Read(body.cursor, id));
    EXPECT_EQ(id.form, Form::Inline);
    EXPECT_EQ(id.text, "Rock");
    EXPECT_EQ(ids.Version(), 3u);
    ASSERT_TRUE(ids.Read(body.cursor, id));
    EXPECT_EQ(id.form, Form::LookBack);
    EXPECT_TRUE(id.resolved);
    EXPECT_EQ(id.text, "Rock");
    ASSERT_TRUE(ids.Read(body.cursor, id));
    // A lookback without an entry still reads successfully; only resolved tells. The text must be
    // emptied, or the reused id would keep "Rock".
    EXPECT_FALSE(id.resolved);
    EXPECT_TRUE(id.text.empty());
    ASSERT_TRUE(ids.Read(body.cursor, id));
    EXPECT_EQ(id.form, Form::Plain);
    EXPECT_EQ(id.decoded.kind, Codec::KindNone);
    EXPECT_TRUE(body.cursor.AtEnd());
}

TEST(IdWordReader, VersionsTwoAndNoneCarryTextsWithoutTable)
{
    ChunkWriter v2;
    // Under version 2 the payload 5 is no table index: the text follows the word directly.
    v2.U32(2).U32(0x40000005u).String("Name");
    Body two(v2);
    IdWordReader ids;
    StoredIdWord id;
    ASSERT_TRUE(ids.Read(two.cursor, id));
    EXPECT_EQ(id.form, Form::Inline);
    EXPECT_EQ(id.text, "Name");
    EXPECT_TRUE(ids.Table().empty());

    // A first word that is no version leaves the version open.
    ChunkWriter none;
    // After "A", 0x40000001 is a lookback with no table to resolve it. Only then does 1 arrive as
    // the version, which makes 7 with "T" a legacy id.
    none.U32(0x40000000u).String("A").U32(0x40000001u).U32(1).U32(7).String("T");
    Body unversioned(none);
    IdWordReader later;
    ASSERT_TRUE(later.Read(unversioned.cursor, id));
    EXPECT_EQ(id.text, "A");
    ASSERT_TRUE(later.Read(unversioned.cursor, id));
    EXPECT_EQ(id.form, Form::LookBack);
    EXPECT_FALSE(id.resolved);
    EXPECT_FALSE(later.VersionSeen());
    ASSERT_TRUE(later.Read(unversioned.cursor, id));
    EXPECT_EQ(later.Version(), 1u);
    EXPECT_EQ(id.form, Form::Legacy);
    EXPECT_EQ(id.word, 7u);
    EXPECT_EQ(id.text, "T");
}

TEST(IdWordReader, RulesOfReadersWithoutLegacyTextsOrTable)
{
    IdWordReader::Rules rules;
    rules.legacyTexts = false;
    rules.keepsTable = false;
    ChunkWriter w;
    // With legacyTexts off, the 2 after version 1 takes no text behind it, so the next read starts
    // at 0x40000000.
    w.U32(1).U32(2).U32(0x40000000u).String("Kept?").U32(3);
    Body body(w);
    IdWordReader ids(rules);
    StoredIdWord id;
    ASSERT_TRUE(ids.Read(body.cursor, id));
    EXPECT_EQ(id.form, Form::Plain);
    EXPECT_EQ(id.decoded.payload, 2u);
    ASSERT_TRUE(ids.Read(body.cursor, id));
    EXPECT_EQ(id.text, "Kept?");
    EXPECT_TRUE(ids.Table().empty());
}

TEST(IdWordReader, FailuresRewindTheCursorAndTheVersion)
{
    IdWordReader::Rules rules;
    rules.maxTableSize = 1;
    rules.maxTextLength = 4;
    struct Case {
        const char* what;
        ChunkWriter body;
    };
    std::vector<Case> cases;
    cases.push_back({"version word alone", ChunkWriter().U32(3)});
    cases.push_back({"text too long", ChunkWriter().U32(3).U32(0x40000000u).String("Longer")});
    cases.push_back({"text cut short", ChunkWriter().U32(3).U32(0x40000000u).U32(9).U8('x')});
    for (Case& c : cases) {
        Body body(c.body);
        IdWordReader ids(rules);
        StoredIdWord id;
        EXPECT_FALSE(ids.Read(body.cursor, id)) << c.what;
        EXPECT_EQ(body.cursor.Offset(), 0u) << c.what;
        // These inputs start with a version word, so a failed read has to forget it too; otherwise
        // a retry from offset 0 would start with the wrong state.
        EXPECT_FALSE(ids.VersionSeen()) << c.what;
    }

    ChunkWriter full;
    full.U32(3).U32(0x40000000u).String("A").U32(0x40000000u).String("B");
    Body body(full);
    IdWordReader ids(rules);
    StoredIdWord id;
    ASSERT_TRUE(ids.Read(body.cursor, id));
    // The second text would exceed the one-entry table. The rewind goes back to the start of that
    // id only, and the entry for "A" stays.
    const u32 before = body.cursor.Offset();
    EXPECT_FALSE(ids.Read(body.cursor, id));
    EXPECT_EQ(body.cursor.Offset(), before);
    EXPECT_EQ(ids.Table().size(), 1u);
}

TEST(IdWordReader, StrictRecordsMapLegacyWordsAndRefuseMissingNames)
{
    struct Case {
        const char* what;
        ChunkWriter body;
        bool reads;
        Codec::Record record;
    };
    std::vector<Case> cases;
    // Legacy words map by value: 1 makes its text a local name, 3 parses its text as a number, and
    // 0 is the empty id with no text behind it.
    cases.push_back({"legacy local name", ChunkWriter().U32(1).U32(1).String("A"), true, {Codec::KindLocalName, 0, "A"}});
    cases.push_back({"legacy number", ChunkWriter().U32(1).U32(3).String("42"), true, {Codec::KindNumber, 42, ""}});
    cases.push_back({"legacy bad number", ChunkWriter().U32(1).U32(3).String("4x"), false, {}});
    cases.push_back({"legacy unknown word", ChunkWriter().U32(1).U32(4).String("A"), false, {}});
    cases.push_back({"legacy empty id", ChunkWriter().U32(1).U32(0), true, {Codec::KindNone, 0, ""}});
    // ReadRecord is stricter than Read: a lookback to a missing entry fails here instead of coming
    // back unresolved.
    cases.push_back({"missing entry", ChunkWriter().U32(3).U32(0x40000001u), false, {}});
    cases.push_back({"empty name", ChunkWriter().U32(3).U32(0x40000000u).String(""), false, {}});
    cases.push_back({"number", ChunkWriter().U32(3).U32(17), true, {Codec::KindNumber, 17, ""}});
    for (Case& c : cases) {
        Body body(c.body);
        IdWordReader ids;
        Codec::Record record;
        EXPECT_EQ(ids.ReadRecord(body.cursor, record), c.reads) << c.what;
        if (c.reads) {
            EXPECT_EQ(record, c.record) << c.what;
        } else {
            EXPECT_EQ(body.cursor.Offset(), 0u) << c.what;
            EXPECT_TRUE(ids.Table().empty()) << c.what;
        }
    }
}

}  // namespace id_word_reader_test
