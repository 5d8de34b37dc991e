/*
 * Checks the reader that hands out a body piece by piece, from plain memory or through a
 * decrypting source with optional inflating. An encrypted body is decoded only as far as a read
 * needs, and the decoded bytes go to an output buffer from which earlier positions can be read
 * again. Words fed into the cipher while reading change how later input is decrypted, so the
 * reader must not fetch input earlier than the writer assumed. They are mixed into the source
 * directly or wait in a queue shared with the reader. EncryptedBody sets up all these parts for a
 * test.
 */
#include "format/archive/CClassicBufferCrypted.h"
#include "format/static_solid/body/ArchiveBodyBuffer.h"
#include "format/static_solid/body/ArchiveBodyReader.h"
#include "format/static_solid/body/ArchiveFeedbackQueue.h"
#include "format/static_solid/body/PackEntryBodyRange.h"
#include "support/pack/PackWriter.h"
#include "support/static_solid/StaticSolidFileWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

namespace archive_body_reader_test {

using DodoFormat::ArchiveBodyBuffer;
using DodoFormat::ArchiveBodyReader;
using DodoFormat::ArchiveFeedbackQueue;
using DodoFormat::PackEntryBodyRange;

const testpack::PackKey kKey = testpack::MakePackKey(40);
const std::array<u8, 8> kIv = {9, 8, 7, 6, 5, 4, 3, 2};

// Bytes that do not compress, so compressed input spans many pieces.
std::vector<u8> Noise(std::size_t size, u32 seed = 1)
{
    std::vector<u8> bytes(size);
    u32 state = seed;
    for (u8& byte : bytes) {
        // A linear congruential generator that wraps at 32 bits. The top byte is used because the
        // low bits of such a generator repeat after short periods. The same seed gives the same
        // bytes each time.
        state = state * 1664525u + 1013904223u;
        byte = static_cast<u8>(state >> 24);
    }
    return bytes;
}

std::vector<u8> WordsOf(std::initializer_list<u32> words)
{
    std::vector<u8> bytes;
    for (u32 word : words) {
        // The low byte goes first, so 0x11223344 becomes 44 33 22 11.
        for (u32 i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<u8>(word >> (8 * i)));
        }
    }
    return bytes;
}

// An encrypted (and maybe compressed) body opened through its decrypting
// source, the way the archive stream opens one.
struct EncryptedBody {
    // The reader works through pointers to the other members after it has been opened, so an
    // EncryptedBody has to stay where it was constructed.
    PackEntryBodyRange range;
    std::vector<u8> stored;
    std::unique_ptr<CClassicBufferCrypted> source;
    ArchiveBodyBuffer output;
    ArchiveFeedbackQueue queue;
    ArchiveBodyReader reader;

    EncryptedBody(const std::vector<u8>& plain, bool compressed, const std::vector<testpack::PayloadFeed>& feeds = {},
                  int declaredSizeDelta = 0)
    {
        // Compression comes before encryption, so the reader has to decrypt first and then
        // inflate.
        const std::vector<u8> payload = compressed ? testpack::ZlibCompress(plain) : plain;
        stored = testpack::EncryptPackPayloadWithFeeds(kKey, kIv, payload, feeds);
        // Only the declared size is shifted by the delta; the data stays as it is. With 2000 bytes
        // and -5 the range declares 1995. The sum is done in signed numbers so that a negative
        // delta works.
        range.uncompressedSize = static_cast<u32>(static_cast<int>(plain.size()) + declaredSizeDelta);
        range.compressedSize = compressed ? static_cast<u32>(payload.size()) : 0;
        range.compressed = compressed;
        range.encrypted = true;
        range.storedSize = static_cast<u32>(stored.size());
        source = CClassicBufferCrypted::CreateFromMemory(stored.data(), static_cast<u32>(stored.size()), 8, kKey.data());
        opened = reader.OpenEncrypted(&range, source.get(), &output, &queue);
    }

    // Asks for the full declared size from the current position, so it succeeds only while the
    // reader is still at the start. A failed read gives an empty vector.
    std::vector<u8> ReadAll()
    {
        std::vector<u8> bytes(reader.Size());
        if (!reader.Read(bytes.data(), reader.Size())) {
            bytes.clear();
        }
        return bytes;
    }

    bool opened = false;
};

TEST(ArchiveBodyReader, ReadsLittleEndianValuesFromMemory)
{
    std::vector<u8> bytes = WordsOf({0x11223344u, std::bit_cast<u32>(-2.5f)});
    bytes.push_back(0xCD);
    bytes.push_back(0xAB);
    PackEntryBodyRange range;
    ArchiveBodyReader reader;
    // The size comes from the arguments here; the range is left at its defaults.
    ASSERT_TRUE(reader.OpenMemory(&range, bytes.data(), static_cast<u32>(bytes.size())));
    u32 word = 0;
    float real = 0;
    u16 half = 0;
    u32 peeked = 0;
    ASSERT_TRUE(reader.PeekU32(peeked));
    EXPECT_EQ(peeked, 0x11223344u);
    EXPECT_EQ(reader.Position(), 0u);
    ASSERT_TRUE(reader.ReadU32(word));
    EXPECT_EQ(word, 0x11223344u);
    ASSERT_TRUE(reader.ReadFloat(real));
    EXPECT_EQ(std::bit_cast<u32>(real), std::bit_cast<u32>(-2.5f));
    ASSERT_TRUE(reader.ReadU16(half));
    EXPECT_EQ(half, 0xABCDu);
    // All 10 bytes have been read. Reading nothing still succeeds, even into a null pointer, while
    // one more byte fails.
    EXPECT_TRUE(reader.Read(nullptr, 0));
    EXPECT_FALSE(reader.Read(&half, 1));
    // Four bytes from offset 7 would end at 11, beyond the 10 available.
    EXPECT_FALSE(reader.PeekU32At(7, peeked));
    ASSERT_TRUE(reader.PeekU32At(6, peeked));
    // The peek spans two values: the last two bytes of -2.5f, 20 C0, and then CD AB. With the low
    // byte first that makes 0xABCDC020.
    EXPECT_EQ(peeked, 0xABCDC020u);
    // The end itself is a valid position; one past it is not.
    EXPECT_TRUE(reader.Seek(10));
    EXPECT_FALSE(reader.Seek(11));
    EXPECT_FALSE(reader.OpenMemory(nullptr, bytes.data(), 4));
}

TEST(ArchiveBodyReader, AFailedReadMovesNothing)
{
    // A string of length 8 with its eight letters, and then a second length of 3 with no
    // characters behind it.
    std::vector<u8> bytes = WordsOf({8, 0x61616161u, 0x61616161u, 3});
    PackEntryBodyRange range;
    ArchiveBodyReader reader;
    ASSERT_TRUE(reader.OpenMemory(&range, bytes.data(), static_cast<u32>(bytes.size())));
    char text[9] = {};
    EXPECT_FALSE(reader.ReadString(text, 8));  // length 8 needs capacity 9
    // The length had already been read when the capacity proved too small, so the reader must go
    // back to 0 for the next attempt to find it again.
    EXPECT_EQ(reader.Position(), 0u);
    ASSERT_TRUE(reader.ReadString(text, 9));
    EXPECT_STREQ(text, "aaaaaaaa");
    std::string longer;
    EXPECT_FALSE(reader.ReadStdString(longer));  // 3 characters, none left
    EXPECT_EQ(reader.Position(), 12u);
    EXPECT_FALSE(reader.SkipString());
    EXPECT_EQ(reader.Position(), 12u);
    // 0x10000 times 0x10000 is 2 to the power of 32, which wraps to 0 in 32 bits. The call must be
    // refused and not pass as a skip of nothing.
    EXPECT_FALSE(reader.SkipArray(0x10000u, 0x10000u));
    EXPECT_FALSE(reader.Skip(5));
    // One element of 4 bytes is exactly what is left, whereas the skip of 5 was one too many.
    EXPECT_TRUE(reader.SkipArray(1, 4));
    // Requests beyond the end of the body are merely refused. The error state is not set by them,
    // so reading can go on.
    EXPECT_FALSE(reader.HasError());
}

TEST(ArchiveBodyReader, DecodesAnEncryptedBodyLazily)
{
    const std::vector<u8> plain = Noise(50);
    EncryptedBody body(plain, false);
    ASSERT_TRUE(body.opened);
    u8 first = 0;
    ASSERT_TRUE(body.reader.Read(&first, 1));
    EXPECT_EQ(first, plain[0]);
    EXPECT_EQ(body.reader.DecodedCount(), 1u);
    // Without compression the input is fetched in blocks of 4 bytes, yet only the one byte asked
    // for counts as decoded.
    EXPECT_EQ(body.reader.InputConsumed(), 4u);
    ASSERT_TRUE(body.reader.EnsureDecoded(9));
    EXPECT_EQ(body.reader.Position(), 1u);
    // Nine bytes need three blocks, hence 12. The position stays at 1, as EnsureDecoded decodes
    // ahead without moving it.
    EXPECT_EQ(body.reader.InputConsumed(), 12u);
    // Bytes are still left to decode, so this is not yet the end.
    EXPECT_FALSE(body.reader.IsCleanEnd());
    std::vector<u8> rest(49);
    ASSERT_TRUE(body.reader.Read(rest.data(), 49));
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), plain.begin() + 1));
    EXPECT_TRUE(body.reader.IsCleanEnd());
    std::vector<u8> decoded;
    ASSERT_TRUE(body.output.CopyTo(decoded));
    EXPECT_EQ(decoded, plain);
    // Reads below the decoded count come from the output.
    ASSERT_TRUE(body.reader.Seek(0));
    ASSERT_TRUE(body.reader.Read(&first, 1));
    EXPECT_EQ(first, plain[0]);
}

TEST(ArchiveBodyReader, InflatesAnEncryptedBodyInPieces)
{
    const std::vector<u8> plain = Noise(3000);
    EncryptedBody body(plain, true);
    ASSERT_TRUE(body.opened);
    // Asking for a single byte inflates a whole window.
    ASSERT_TRUE(body.reader.EnsureDecoded(1));
    // One window of inflated bytes needs a few pieces of stored input.
    EXPECT_EQ(body.reader.InputConsumed() % ArchiveBodyReader::InputPieceSize, 0u);
    // Noise does not shrink when compressed, so filling a window takes at least a window's worth
    // of input.
    EXPECT_GE(body.reader.InputConsumed(), ArchiveBodyReader::WindowSize);
    EXPECT_EQ(body.ReadAll(), plain);
    EXPECT_TRUE(body.reader.IsCleanEnd());
}

TEST(ArchiveBodyReader, AStreamEndingEarlyIsNeverClean)
{
    const std::vector<u8> plain = Noise(2000);
    // The stream holds 2000 bytes and the range declares 2005. Everything that exists can be
    // decoded, but byte 2001 cannot.
    EncryptedBody shorter(plain, true, {}, +5);
    ASSERT_TRUE(shorter.opened);
    ASSERT_TRUE(shorter.reader.EnsureDecoded(2000));
    EXPECT_FALSE(shorter.reader.EnsureDecoded(2001));
    EXPECT_FALSE(shorter.reader.IsCleanEnd());

    EncryptedBody longer(plain, true, {}, -5);
    ASSERT_TRUE(longer.opened);
    // All 1995 declared bytes can be read, but the stream still has 5 more to give, so its end is
    // not reached and the result is not clean.
    ASSERT_EQ(longer.ReadAll().size(), 1995u);
    EXPECT_FALSE(longer.reader.IsCleanEnd());
}

TEST(ArchiveBodyReader, ShortStoredInputSetsTheErrorForGood)
{
    const std::vector<u8> plain = Noise(40);
    EncryptedBody body(plain, false, {}, +16);
    ASSERT_TRUE(body.opened);
    // The declared size is 56, so the skip lies within the body, but the stored data covers only
    // 40 bytes. Running out of input sets the error, unlike a request beyond the declared size.
    EXPECT_FALSE(body.reader.Skip(56));
    EXPECT_TRUE(body.reader.HasError());
    // The error lasts: even one byte more than has been decoded is refused from now on.
    EXPECT_FALSE(body.reader.EnsureDecoded(1 + body.reader.DecodedCount()));
    EXPECT_FALSE(body.reader.IsCleanEnd());
}

// A word fed at a decoded offset takes effect at the next input fetch; the
// test writer places feeds by that rule, so the plaintext comes back only
// when reader and writer agree on every fetch.
TEST(ArchiveBodyReader, FeedsTakeEffectWhereTheWriterPlacedThem)
{
    struct Case {
        bool compressed;
        // Deferred feeds wait in the queue, which is flushed before the next fetch.
        bool deferred;
        std::size_t size;
        std::vector<u32> feedOffsets;
    };
    // The offsets include the first byte, both sides of a 4-byte block edge, both sides of 1024
    // and the very end of the body.
    const Case cases[] = {
        {false, false, 64, {1, 4, 5, 30, 64}},
        {false, true, 64, {1, 4, 5, 30, 64}},
        {false, false, 9, {9}},
        {true, false, 5000, {1, 1023, 1024, 1025, 2600, 5000}},
        {true, true, 5000, {1, 1023, 1024, 1025, 2600, 5000}},
        {true, false, 700, {17}},
    };
    for (const Case& c : cases) {
        const std::vector<u8> plain = Noise(c.size, static_cast<u32>(c.size));
        solidtest::StaticSolidFile file;
        file.bytes = plain;
        u32 word = 0x0902B000u;
        for (u32 offset : c.feedOffsets) {
            // Each feed gets a different word, so feeds mixed in the wrong order do not pass for
            // the right ones.
            file.feeds.push_back({offset, word++});
        }
        const std::vector<u8> payload = c.compressed ? testpack::ZlibCompress(plain) : plain;
        // Feed offsets count decoded bytes, while the cipher works on stored ones. The helper
        // therefore also gets the payload, to find the place in the input that belongs to each
        // offset.
        EncryptedBody body(plain, c.compressed, solidtest::PlaceStaticSolidFeeds(file, payload, c.compressed));
        ASSERT_TRUE(body.opened);
        for (const solidtest::DecodedFeed& feed : file.feeds) {
            // Decoding stops exactly at the offset before the word is fed. Going further could
            // fetch input that the writer encrypted with the word already mixed in.
            ASSERT_TRUE(body.reader.EnsureDecoded(feed.decodedOffset)) << feed.decodedOffset;
            if (c.deferred) {
                ASSERT_TRUE(body.queue.Queue(feed.word));
            } else {
                body.source->MixNat32(feed.word);
            }
        }
        ASSERT_TRUE(body.reader.EnsureDecoded(static_cast<u32>(c.size)));
        std::vector<u8> decoded;
        ASSERT_TRUE(body.output.CopyTo(decoded));
        EXPECT_EQ(decoded, plain) << "compressed " << c.compressed << ", deferred " << c.deferred << ", size " << c.size;
        // EnsureDecoded has left the position at 0, so the reader is moved to the end before it is
        // asked whether it ended cleanly.
        ASSERT_TRUE(body.reader.Seek(static_cast<u32>(c.size)));
        EXPECT_TRUE(body.reader.IsCleanEnd());
    }
}

TEST(ArchiveBodyReader, AFeedMadeLateGarblesTheBytesInBetween)
{
    const std::vector<u8> plain = Noise(64);
    EncryptedBody body(plain, false, {{8, 0x0902B000u}});
    ASSERT_TRUE(body.opened);
    // The writer mixed the word in at byte 8, but the reader decodes up to 12 before the word is
    // fed. Bytes 8 to 11 are therefore decrypted without it.
    ASSERT_TRUE(body.reader.EnsureDecoded(12));
    body.source->MixNat32(0x0902B000u);
    ASSERT_TRUE(body.reader.EnsureDecoded(64));
    std::vector<u8> decoded;
    ASSERT_TRUE(body.output.CopyTo(decoded));
    EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 8, decoded.begin()));
    // Only bytes 8 to 11 are compared here; the test says nothing about those that follow.
    EXPECT_FALSE(std::equal(plain.begin() + 8, plain.begin() + 12, decoded.begin() + 8));
}

TEST(ArchiveBodyReader, RefusesToOpenWithoutItsParts)
{
    const std::vector<u8> plain = Noise(16);
    // This body supplies valid parts, so in each call below the one argument replaced is the
    // reason for the refusal.
    EncryptedBody body(plain, false);
    ArchiveBodyReader reader;
    EXPECT_FALSE(reader.OpenEncrypted(nullptr, body.source.get(), &body.output, &body.queue));
    EXPECT_FALSE(reader.OpenEncrypted(&body.range, nullptr, &body.output, &body.queue));
    EXPECT_FALSE(reader.OpenEncrypted(&body.range, body.source.get(), nullptr, &body.queue));
    EXPECT_FALSE(reader.OpenEncrypted(&body.range, body.source.get(), &body.output, nullptr));
    PackEntryBodyRange huge = body.range;
    // A copy of the valid range in which only the declared size is changed, to one byte over the
    // limit.
    huge.uncompressedSize = PackEntryBodyRange::MaxBodySize + 1;
    EXPECT_FALSE(reader.OpenEncrypted(&huge, body.source.get(), &body.output, &body.queue));
}

}  // namespace archive_body_reader_test
