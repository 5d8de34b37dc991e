/*
 * Pins down how a 32-bit identifier word is split into a kind and a payload, packed again, and
 * turned into a CMwId. Decoding looks at the word alone, while the text of a name is supplied
 * separately when a record or identifier is built. A record is the step between the two, and
 * ToMwId covers the whole way in one call. Conversions report failure through their return value.
 */
#include "format/archive/CMwIdArchiveCodec.h"

#include "engine/core/nod/CMwId.h"

#include <gtest/gtest.h>

namespace c_mw_id_archive_codec_test {

using namespace DodoFormat;

using Codec = DodoFormat::CMwIdArchiveCodec;

TEST(CMwIdArchiveCodec, DecodeWordCoversEveryKind)
{
    struct Case {
        u32 word;
        u8 kind;
        u32 payload;
        bool name;
    };
    // Bits 30 and 31 choose the kind: 00 number, 01 local name, 10 translated name, 11 other. The
    // word with all bits set is taken out of the last group and means none. Numbers keep 30
    // payload bits and names 28, so 0x70000005 gives index 5.
    const Case cases[] = {
        {0xFFFFFFFFu, Codec::KindNone, 0, false},
        {0x00000000u, Codec::KindNumber, 0, false},
        {0x3FFFFFFFu, Codec::KindNumber, 0x3FFFFFFFu, false},
        {0x40000000u, Codec::KindLocalName, 0, true},
        {0x4FFFFFFFu, Codec::KindLocalName, 0x0FFFFFFFu, true},
        {0x70000005u, Codec::KindLocalName, 5, true},  // bits 28-29 are not index bits
        {0x80000003u, Codec::KindTranslatedName, 3, true},
        {0xC0000000u, Codec::KindOther, 0, false},
        {0xFFFFFFFEu, Codec::KindOther, 0x3FFFFFFEu, false},
    };
    for (const Case& c : cases) {
        const Codec::DecodedWord decoded = Codec::DecodeWord(c.word);
        EXPECT_EQ(decoded.kind, c.kind) << std::hex << c.word;
        EXPECT_EQ(decoded.payload, c.payload) << std::hex << c.word;
        EXPECT_EQ(Codec::IsNameKind(decoded), c.name) << std::hex << c.word;
    }
}

TEST(CMwIdArchiveCodec, EncodeWordRoundTripsNameIndices)
{
    u32 word = 0;
    ASSERT_TRUE(Codec::EncodeWord(Codec::KindLocalName, 7, word));
    EXPECT_EQ(word, 0x40000007u);
    ASSERT_TRUE(Codec::EncodeWord(Codec::KindTranslatedName, 0x0FFFFFFFu, word));
    EXPECT_EQ(word, 0x8FFFFFFFu);
    EXPECT_EQ(Codec::DecodeWord(word), (Codec::DecodedWord{Codec::KindTranslatedName, 0x0FFFFFFFu}));
    // A sentinel: the three refused calls below must leave the output word as it was.
    word = 123;
    // 0x10000000 needs bit 28, one more than a name index has. The two calls after it fail because
    // of their kind, as EncodeWord takes name kinds here.
    EXPECT_FALSE(Codec::EncodeWord(Codec::KindLocalName, 0x10000000u, word));
    EXPECT_FALSE(Codec::EncodeWord(Codec::KindNumber, 1, word));
    EXPECT_FALSE(Codec::EncodeWord(Codec::KindOther, 1, word));
    EXPECT_EQ(word, 123u);
}

TEST(CMwIdArchiveCodec, RecordsAndIdentifiers)
{
    Codec::Record fresh;
    EXPECT_EQ(fresh.kind, Codec::KindNone);
    EXPECT_EQ(fresh.number, 0u);
    EXPECT_TRUE(fresh.name.empty());

    Codec::Record record;
    // A number record drops the text it is given, which the empty name in the comparison confirms.
    ASSERT_TRUE(Codec::MakeRecord(Codec::DecodeWord(1234), "ignored", record));
    EXPECT_EQ(record, (Codec::Record{Codec::KindNumber, 1234, ""}));
    CMwId id;
    ASSERT_TRUE(Codec::ApplyRecord(record, id));
    u32 number = 0;
    ASSERT_TRUE(id.TryGetNumber(number));
    EXPECT_EQ(number, 1234u);

    // A name word without text is refused when the record is made, before an identifier is
    // involved.
    EXPECT_FALSE(Codec::MakeRecord(Codec::DecodeWord(0x40000000u), "", record));
    ASSERT_TRUE(Codec::MakeRecord(Codec::DecodeWord(0x80000001u), "Rock", record));
    ASSERT_TRUE(Codec::ApplyRecord(record, id));
    EXPECT_EQ(id.Kind(), CMwId::EKind::TranslatedName);
    EXPECT_EQ(id.Name(), "Rock");

    // The same id is reused throughout, so each successful conversion has to replace the previous
    // kind and value completely.
    ASSERT_TRUE(Codec::ToMwId(Codec::DecodeWord(0x40000000u), "Stone", id));
    EXPECT_TRUE(id.IsLocalName());
    EXPECT_EQ(id.Name(), "Stone");
    ASSERT_TRUE(Codec::ToMwId(Codec::DecodeWord(0xFFFFFFFFu), "", id));
    EXPECT_TRUE(id.IsInvalid());

    // The fourth kind and a name record without text have no identifier form.
    EXPECT_FALSE(Codec::ToMwId(Codec::DecodeWord(0xC0000001u), "", id));
    EXPECT_FALSE(Codec::ApplyRecord(Codec::Record{Codec::KindLocalName, 0, ""}, id));
    // 9 matches none of the kinds, and having text does not make up for that.
    EXPECT_FALSE(Codec::ApplyRecord(Codec::Record{9, 0, "x"}, id));
}

}  // namespace c_mw_id_archive_codec_test
