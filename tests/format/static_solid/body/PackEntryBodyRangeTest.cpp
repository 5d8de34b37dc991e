/*
 * Checks how the place and size of a body inside a pack are worked out, and how the loaded bytes
 * are then held. A range is filled either from a pack entry, whose flag word is decoded, or from a
 * candidate that already holds the decoded answers. It then reports its stored size, its payload
 * size and a span over its bytes. The span and buffer tests cover the distinction the range relies
 * on: zero bytes that are present differ from bytes that are absent.
 */
#include "format/pack/PackFileEntry.h"
#include "format/pack/PackLayout.h"
#include "format/static_solid/body/ArchiveBodyBuffer.h"
#include "format/static_solid/body/ArchiveMemorySpan.h"
#include "format/static_solid/body/PackEntryBodyRange.h"
#include "format/static_solid/loading/PackEntryCandidate.h"

#include <gtest/gtest.h>

#include <string>

namespace pack_entry_body_range_test {

using DodoFormat::PackEntryBodyRange;
using DodoFormat::PackFileEntry;
namespace PackLayout = DodoFormat::PackLayout;

// The offset stays at 40 so that expected positions are simple sums: a data start of 1000 puts the
// body at 1040. Callers that need another offset overwrite it afterwards.
PackFileEntry Entry(u32 size, u32 compressedSize, u64 flags)
{
    PackFileEntry entry;
    entry.size = size;
    entry.compressedSize = compressedSize;
    entry.flags = flags;
    entry.offset = 40;
    entry.classId = 0x09005000u;
    return entry;
}

// An encrypted payload is rounded up to whole blocks of 8 bytes and preceded by 8 more: 13 becomes
// 16 + 8 = 24, and 17 becomes 24 + 8 = 32. An exact multiple gets no extra block, so 16 also gives
// 24, while an empty payload still takes 8. Clear payloads keep their exact length.
TEST(PackEntryBodyRange, StoredSizeCoversIvAndWholeBlocksWhenEncrypted)
{
    struct Case {
        u32 payload;
        bool encrypted;
        u32 stored;
    };
    const Case cases[] = {
        {13, true, 24}, {16, true, 24}, {0, true, 8}, {1, true, 16}, {17, true, 32},
        {13, false, 13}, {0, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DodoFormat::StoredByteCount(c.payload, c.encrypted), c.stored) << c.payload << " " << c.encrypted;
    }
}

TEST(PackEntryBodyRange, EntryFlagsDecideCompressionAndEncryption)
{
    struct Case {
        u64 flags;
        bool compressed;
        bool encrypted;
    };
    // Bits 0x04 and 0x20 each mean compressed, while 0x02, 0x40 and bit 51 change neither answer.
    // An entry without flags is encrypted, so clear storage is what has to be flagged.
    const Case cases[] = {
        {0, false, true},
        {0x04, true, true},
        {0x20, true, true},
        {0x40, false, true},
        {0x02, false, true},
        {PackLayout::FlagStoredClear, false, false},
        {PackLayout::FlagArchiveNode | 0x08, true, false},
        {PackLayout::FlagStoredClear | PackLayout::FlagArchiveNode, false, false},
        {u64{1} << 51, false, true},
    };
    for (const Case& c : cases) {
        PackEntryBodyRange range;
        ASSERT_TRUE(range.InitializeFromEntry(Entry(100, 30, c.flags), 1000, 3, 4, "A\\B.Solid.Gbx", "A\\B.Solid.Gbx"));
        EXPECT_EQ(range.compressed, c.compressed) << std::hex << c.flags;
        EXPECT_EQ(range.encrypted, c.encrypted) << std::hex << c.flags;
        // The compressed size counts only when the flags say compressed; otherwise the 30 in the
        // entry is ignored and the payload is the full 100 bytes.
        const u32 payload = c.compressed ? 30 : 100;
        EXPECT_EQ(range.PayloadSize(), payload);
        EXPECT_EQ(range.storedSize, DodoFormat::StoredByteCount(payload, c.encrypted));
        EXPECT_EQ(range.absoluteDataOffset, 1040u);
        EXPECT_EQ(range.relativeDataOffset, 40u);
        EXPECT_EQ(range.entryIndex, 3u);
        EXPECT_EQ(range.nextIndex, 4u);
        EXPECT_EQ(range.classId, 0x09005000u);
        EXPECT_EQ(range.loadState, DodoFormat::ArchiveNodeLoadState::NotRead);
    }
}

TEST(PackEntryBodyRange, RefusesOffsetsAndSizesThatCannotBeStored)
{
    PackEntryBodyRange range;
    // Flags of 0 mean encrypted, so the size is rounded up to a multiple of 8. 0xFFFFFFF9 would
    // round to 2^32 and no longer fit in 32 bits, whereas 0xFFFFFFF8 is already a multiple and
    // passes.
    EXPECT_FALSE(range.InitializeFromEntry(Entry(0xFFFFFFF9u, 0, 0), 0, 0, 1, "a", "a"));
    EXPECT_TRUE(range.InitializeFromEntry(Entry(0xFFFFFFF8u, 0, 0), 0, 0, 1, "a", "a"));
    PackFileEntry farEntry = Entry(8, 0, 0);
    farEntry.offset = 0xFFFFFFF0u;
    // The sum of data start and entry offset must fit in 32 bits: 0xFFFFFFF0 + 0x10 is 2^32 and is
    // refused, + 0x0F gives 0xFFFFFFFF and is accepted. Only the start is bounded here, since the
    // accepted body runs past that limit.
    EXPECT_FALSE(range.InitializeFromEntry(farEntry, 0x10, 0, 1, "a", "a"));
    EXPECT_TRUE(range.InitializeFromEntry(farEntry, 0x0F, 0, 1, "a", "a"));
    // Both strings may have up to 191 characters. Each is lengthened alone, so a check on just one
    // of them would not pass.
    const std::string longest(191, 'x');
    EXPECT_TRUE(range.InitializeFromEntry(Entry(8, 0, 0), 0, 0, 1, longest, longest));
    EXPECT_FALSE(range.InitializeFromEntry(Entry(8, 0, 0), 0, 0, 1, longest + "x", longest));
    EXPECT_FALSE(range.InitializeFromEntry(Entry(8, 0, 0), 0, 0, 1, longest, longest + "x"));
}

TEST(PackEntryBodyRange, CandidateCarriesItsOwnFlags)
{
    DodoFormat::PackEntryCandidate candidate;
    candidate.entryIndex = 5;
    candidate.nextIndex = 6;
    candidate.classId = 0x0900C000u;
    candidate.relativeDataOffset = 16;
    candidate.compressedSize = 13;
    candidate.uncompressedSize = 70;
    candidate.compressed = true;
    candidate.encrypted = true;
    candidate.name = candidate.path = "Env\\Media\\Solid\\Rock.Solid.Gbx";
    PackEntryBodyRange range;
    ASSERT_TRUE(range.InitializeFromCandidate(candidate, 64));
    // The 13 compressed bytes are what is stored, not the 70 they inflate to: 16 + 8 = 24. The
    // position is 64 + 16 = 80.
    EXPECT_EQ(range.storedSize, 24u);
    EXPECT_EQ(range.absoluteDataOffset, 80u);
    EXPECT_EQ(range.path, candidate.path);
    EXPECT_EQ(range.entryIndex, 5u);
}

TEST(PackEntryBodyRange, DeclaredSizesAreBoundedBeforeDecoding)
{
    PackEntryBodyRange range;
    range.uncompressedSize = PackEntryBodyRange::MaxBodySize;
    EXPECT_TRUE(range.HasDecodableSize());
    range.uncompressedSize = PackEntryBodyRange::MaxBodySize + 1;
    EXPECT_FALSE(range.HasDecodableSize());
    // Compression adds a second bound, taken from the compressed size, so a small body cannot
    // declare an output larger than its input could inflate to. Both bounds are inclusive.
    range.compressed = true;
    range.compressedSize = 10;
    range.uncompressedSize = static_cast<u32>(PackLayout::MaxInflatedSize(10));
    EXPECT_TRUE(range.HasDecodableSize());
    range.uncompressedSize += 1;
    EXPECT_FALSE(range.HasDecodableSize());
}

TEST(PackEntryBodyRange, BytesAreValidOnlyWhenEveryStoredByteIsLoaded)
{
    PackEntryBodyRange range;
    range.storedSize = 0;
    // A body of no bytes counts as loaded without any load, and its span still has a non-null
    // pointer, as HasData() requires.
    const DodoFormat::ArchiveMemorySpan empty = range.Bytes();
    EXPECT_TRUE(empty.HasData());
    EXPECT_EQ(empty.size, 0u);
    range.storedSize = 3;
    EXPECT_FALSE(range.Bytes().valid);
    range.storedBytes = {1, 2, 3};
    EXPECT_TRUE(range.Bytes().HasData());
    // A load without a source fails even though the three bytes are already in place.
    EXPECT_FALSE(range.LoadBytes(nullptr));
}

// Two questions are kept apart: valid says whether the span describes something, HasData() whether
// there is also a pointer to read from. A null pointer is valid only with size 0, and even then
// has no data.
TEST(ArchiveMemorySpan, TellsEmptyFromMissing)
{
    const u8 byte = 0;
    EXPECT_FALSE(DodoFormat::ArchiveMemorySpan{}.valid);
    EXPECT_TRUE(DodoFormat::ArchiveMemorySpan::From(nullptr, 0).valid);
    EXPECT_FALSE(DodoFormat::ArchiveMemorySpan::From(nullptr, 0).HasData());
    EXPECT_FALSE(DodoFormat::ArchiveMemorySpan::From(nullptr, 4).valid);
    EXPECT_TRUE(DodoFormat::ArchiveMemorySpan::From(&byte, 1).HasData());
}

TEST(ArchiveBodyBuffer, KeepsItsValidityThroughEveryOperation)
{
    DodoFormat::ArchiveBodyBuffer buffer;
    EXPECT_EQ(buffer.Data(), nullptr);
    EXPECT_FALSE(buffer.Shrink(0));
    ASSERT_TRUE(buffer.Allocate(0));
    EXPECT_NE(buffer.Data(), nullptr);
    EXPECT_EQ(buffer.Size(), 0u);
    // A failed Assign drops the earlier contents: the buffer was valid after Allocate(0) and is
    // not afterwards.
    EXPECT_FALSE(buffer.Assign(nullptr, 2));
    EXPECT_FALSE(buffer.IsValid());
    const u8 bytes[] = {1, 2, 3, 4};
    ASSERT_TRUE(buffer.Assign(bytes, 4));
    // The last argument caps the total size. 4 + 2 exceeds 5, so nothing is appended and the four
    // bytes stay, which is why one more byte still fits next.
    EXPECT_FALSE(buffer.Append(bytes, 2, 5));
    ASSERT_TRUE(buffer.Append(bytes, 1, 5));
    EXPECT_FALSE(buffer.Shrink(6));
    ASSERT_TRUE(buffer.Shrink(3));
    DodoFormat::ArchiveBodyBuffer other;
    // Moving hands over the bytes and leaves the source invalid rather than empty, so the later
    // copy out of it fails.
    other.MoveFrom(buffer);
    EXPECT_FALSE(buffer.IsValid());
    std::vector<u8> copy;
    ASSERT_TRUE(other.CopyTo(copy));
    EXPECT_EQ(copy, (std::vector<u8>{1, 2, 3}));
    EXPECT_FALSE(buffer.CopyTo(copy));
}

}  // namespace pack_entry_body_range_test
