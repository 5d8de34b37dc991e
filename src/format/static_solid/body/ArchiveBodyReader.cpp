/*
 * Reads typed values from a pack entry's body, decoding it only as far as the reads require.
 * Opened on memory, all bytes count as decoded at once; opened on an encrypted source, they pass
 * through a window, inflated if need be, into the output buffer. Each read checks the size, calls
 * EnsureDecoded and then runs a ByteCursor over the decoded bytes. The read position and the
 * decoded count are separate, so seeking back costs no new decoding. The range, source, queue,
 * output and memory are borrowed and must outlive their use here. IsCleanEnd is the closing check,
 * to be made before Close.
 */
#include "format/static_solid/body/ArchiveBodyReader.h"

#include "format/archive/ByteCursor.h"
#include "format/archive/CClassicBufferCrypted.h"
#include "format/static_solid/body/ArchiveBodyBuffer.h"
#include "format/static_solid/body/ArchiveFeedbackQueue.h"
#include "format/static_solid/body/PackEntryBodyRange.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

namespace DodoFormat {

ArchiveBodyReader::~ArchiveBodyReader()
{
    Close();
}

void ArchiveBodyReader::Close()
{
    // The flag pairs each successful inflateInit with exactly one inflateEnd, however often Close
    // is called.
    if (inflateActive_) {
        inflateEnd(&zlib_);
        inflateActive_ = false;
    }
}

bool ArchiveBodyReader::OpenMemory(const PackEntryBodyRange* range, const u8* bytes, u32 size)
{
    Close();
    if (range == nullptr || bytes == nullptr) {
        return false;
    }
    range_ = range;
    source_ = nullptr;
    feedbackQueue_ = nullptr;
    output_ = nullptr;
    memory_ = bytes;
    size_ = size;
    position_ = 0;
    // Everything counts as decoded already, so EnsureDecoded never needs a refill in this mode.
    decodedCount_ = size;
    inputConsumed_ = 0;
    windowOffset_ = windowFill_ = 0;
    ended_ = true;
    error_ = false;
    return true;
}

bool ArchiveBodyReader::OpenEncrypted(const PackEntryBodyRange* range, CClassicBufferCrypted* source,
                                      ArchiveBodyBuffer* output, ArchiveFeedbackQueue* feedbackQueue)
{
    Close();
    // Assigning zero bytes empties the output yet makes it valid, so DecodedBytes is non-null even
    // before anything is decoded.
    if (range == nullptr || source == nullptr || output == nullptr || feedbackQueue == nullptr
        || !range->HasDecodableSize() || !output->Assign(nullptr, 0)) {
        return false;
    }
    range_ = range;
    source_ = source;
    feedbackQueue_ = feedbackQueue;
    output_ = output;
    memory_ = nullptr;
    size_ = range->uncompressedSize;
    position_ = decodedCount_ = inputConsumed_ = 0;
    windowOffset_ = windowFill_ = 0;
    ended_ = error_ = false;
    // Zeroed fields make zlib use its default allocators, and the zero avail_in makes the first
    // refill fetch input.
    zlib_ = z_stream{};
    if (range->compressed) {
        if (inflateInit(&zlib_) != Z_OK) {
            return false;
        }
        inflateActive_ = true;
    }
    return true;
}

const u8* ArchiveBodyReader::DecodedBytes() const
{
    return memory_ != nullptr ? memory_ : (output_ != nullptr ? output_->Data() : nullptr);
}

bool ArchiveBodyReader::CanRead(u32 count) const
{
    // Subtracting avoids wrap-around: at position 10 of 12, a count of 0xFFFFFFFF is refused,
    // while the sum position_ + count would wrap to 9 and pass.
    return range_ != nullptr && position_ <= size_ && size_ - position_ >= count;
}

bool ArchiveBodyReader::EnsureDecoded(u32 end)
{
    if (range_ == nullptr || end > size_) {
        return false;
    }
    while (decodedCount_ < end) {
        if (windowOffset_ == windowFill_ && !Refill()) {
            return false;
        }
        // Takes what the window has, up to the need. With 100 bytes in the window and 250 missing,
        // it appends 100, refills and appends 150; the rest of the window waits for the next call.
        const u32 take = std::min(windowFill_ - windowOffset_, end - decodedCount_);
        if (output_ == nullptr || !output_->Append(window_.data() + windowOffset_, take, size_)) {
            error_ = true;
            return false;
        }
        windowOffset_ += take;
        decodedCount_ += take;
    }
    return true;
}

// Reads count decoded bytes at the position through the shared cursor,
// decoding them first; the position moves only when the read succeeds.
template <typename ReadDecoded>
bool ArchiveBodyReader::ReadThroughCursor(u32 count, ReadDecoded&& read)
{
    if (!CanRead(count) || !EnsureDecoded(position_ + count)) {
        return false;
    }
    // Built only after decoding, because Append may move the output's storage and leave an earlier
    // pointer stale.
    ByteCursor cursor(DecodedBytes(), decodedCount_, position_);
    if (!read(cursor)) {
        return false;
    }
    position_ = cursor.Offset();
    return true;
}

// The length word of a text at the position, and the text decoded after it.
bool ArchiveBodyReader::DecodeLengthPrefixed(u32 maxLength, u32& length)
{
    // CanRead(length) comes before the subtraction so that it cannot wrap. With 10 bytes left, a
    // length of 6 leaves exactly the 4 for the length word, and 7 is refused.
    return PeekU32(length) && length <= maxLength && CanRead(length) && size_ - position_ - length >= 4
        && EnsureDecoded(position_ + 4 + length);
}

bool ArchiveBodyReader::Read(void* bytes, u32 count)
{
    if (bytes == nullptr && count > 0) {
        return false;
    }
    return ReadThroughCursor(count, [&](ByteCursor& cursor) {
        return cursor.ReadBytes(std::span<u8>(static_cast<u8*>(bytes), count));
    });
}

bool ArchiveBodyReader::Skip(u32 count)
{
    return ReadThroughCursor(count, [&](ByteCursor& cursor) { return cursor.Skip(count); });
}

bool ArchiveBodyReader::SkipArray(u32 count, u32 width)
{
    // Multiplied in 64 bits: 65536 items of 65536 bytes would wrap to 0 in 32 bits and pass as an
    // empty skip.
    const u64 total = static_cast<u64>(count) * width;
    return total <= 0xFFFFFFFFu && Skip(static_cast<u32>(total));
}

bool ArchiveBodyReader::ReadU32(u32& value)
{
    return ReadThroughCursor(4, [&](ByteCursor& cursor) { return cursor.ReadNat32(value); });
}

bool ArchiveBodyReader::ReadU16(u16& value)
{
    return ReadThroughCursor(2, [&](ByteCursor& cursor) { return cursor.ReadNat16(value); });
}

bool ArchiveBodyReader::ReadFloat(float& value)
{
    return ReadThroughCursor(4, [&](ByteCursor& cursor) { return cursor.ReadReal(value); });
}

bool ArchiveBodyReader::ReadRaw48(std::array<u8, RawLocationSize>& out)
{
    return Read(out.data(), RawLocationSize);
}

bool ArchiveBodyReader::ReadString(char* buffer, u32 capacity)
{
    u32 length = 0;
    // One byte of the capacity is kept for the terminator, so 8 bytes hold at most 7 characters. A
    // longer text fails and leaves the position at its length word.
    if (buffer == nullptr || capacity == 0 || !DecodeLengthPrefixed(std::min(capacity - 1, MaxStringLength), length)) {
        return false;
    }
    std::string_view text;
    if (!ReadThroughCursor(4 + length, [&](ByteCursor& cursor) { return cursor.ReadStringView(text); })) {
        return false;
    }
    if (length > 0) {
        // The view points into the decoded bytes, so it is copied out before any further decoding
        // can move them.
        std::memcpy(buffer, text.data(), length);
    }
    buffer[length] = '\0';
    return true;
}

bool ArchiveBodyReader::ReadStdString(std::string& text)
{
    text.clear();
    u32 length = 0;
    return DecodeLengthPrefixed(MaxStringLength, length)
        && ReadThroughCursor(4 + length, [&](ByteCursor& cursor) { return cursor.ReadString(text); });
}

bool ArchiveBodyReader::SkipString()
{
    u32 length = 0;
    return DecodeLengthPrefixed(MaxStringLength, length)
        && ReadThroughCursor(4 + length, [&](ByteCursor& cursor) { return cursor.SkipString(); });
}

bool ArchiveBodyReader::PeekU32At(u32 offset, u32& value)
{
    // May decode beyond the read position but does not move it, so a later read still starts where
    // it was.
    if (offset > size_ || size_ - offset < 4 || !EnsureDecoded(offset + 4)) {
        return false;
    }
    return ByteCursor(DecodedBytes(), decodedCount_).PeekNat32At(offset, value);
}

bool ArchiveBodyReader::Seek(u32 position)
{
    if (range_ == nullptr || position > size_) {
        return false;
    }
    // Nothing is decoded here; after a jump forward, the next read decodes the gap as well.
    position_ = position;
    return true;
}

bool ArchiveBodyReader::Refill()
{
    if (error_ || range_ == nullptr || source_ == nullptr) {
        return false;
    }
    // Discards the window, so callers must have taken all of it before asking for more.
    windowOffset_ = windowFill_ = 0;
    return range_->compressed ? RefillCompressed() : RefillPlain();
}

bool ArchiveBodyReader::RefillPlain()
{
    if (inputConsumed_ >= size_) {
        return false;
    }
    const u32 count = std::min(PlainPieceSize, size_ - inputConsumed_);
    // Both fetch paths flush the queue immediately before reading the source, so what was queued
    // earlier goes in ahead of the next bytes; keep the two calls in this order.
    feedbackQueue_->FlushInto(*source_);
    if (source_->Read(window_.data(), count) != count) {
        error_ = true;
        return false;
    }
    inputConsumed_ += count;
    windowFill_ = count;
    ended_ = inputConsumed_ == size_;
    return true;
}

bool ArchiveBodyReader::FetchCompressedInput()
{
    // The caller has checked that input remains, so the difference cannot wrap; the last piece is
    // simply shorter.
    const u32 count = std::min(InputPieceSize, range_->compressedSize - inputConsumed_);
    feedbackQueue_->FlushInto(*source_);
    if (source_->Read(inputPiece_.data(), count) != count) {
        error_ = true;
        return false;
    }
    inputConsumed_ += count;
    zlib_.next_in = inputPiece_.data();
    zlib_.avail_in = count;
    return true;
}

bool ArchiveBodyReader::RefillCompressed()
{
    if (!inflateActive_) {
        return false;
    }
    while (windowFill_ < WindowSize && !ended_) {
        if (zlib_.avail_in == 0) {
            // Running out of input ends the loop without an error, so bytes already inflated are
            // still delivered. If the stream was cut short, ended_ stays false and IsCleanEnd
            // reports it.
            if (inputConsumed_ >= range_->compressedSize) {
                break;
            }
            if (!FetchCompressedInput()) {
                return false;
            }
        }
        const u32 before = windowFill_;
        zlib_.next_out = window_.data() + windowFill_;
        zlib_.avail_out = WindowSize - windowFill_;
        const int result = inflate(&zlib_, Z_SYNC_FLUSH);
        // total_out counts from the start of the stream, and the window began empty after
        // decodedCount_ bytes: with 1000 delivered and a total of 1300, the window holds 300.
        windowFill_ = static_cast<u32>(zlib_.total_out - decodedCount_);
        if (result == Z_STREAM_END) {
            ended_ = true;
            break;
        }
        // Any other code sets error_, which makes every later Refill fail.
        if (result != Z_OK) {
            error_ = true;
            return false;
        }
        if (windowFill_ == before && zlib_.avail_in == 0 && inputConsumed_ >= range_->compressedSize) {
            break;
        }
    }
    return windowFill_ != 0;
}

bool ArchiveBodyReader::IsCleanEnd()
{
    if (error_ || range_ == nullptr || (source_ != nullptr && source_->HasFailed()) || position_ != size_
        || decodedCount_ != size_ || windowOffset_ != windowFill_) {
        return false;
    }
    if (!range_->compressed) {
        return !inflateActive_ && ended_ && inputConsumed_ == size_;
    }
    // The inflate state is needed below, so a compressed body must be checked while the reader is
    // still open.
    if (!inflateActive_) {
        return false;
    }
    // All declared bytes can be out before zlib has seen the end of the stream. One more refill
    // lets it read the remaining end data; that yields no output, so Refill returns false and the
    // checks below decide.
    if (!ended_ && Refill()) {
        return false;  // the stream holds more than the declared size
    }
    // The stream must have ended at the declared size with all compressed input fetched and used,
    // so trailing bytes after it also fail.
    return ended_ && !error_ && zlib_.total_out == size_ && windowOffset_ == windowFill_
        && inputConsumed_ == range_->compressedSize && zlib_.avail_in == 0;
}

}  // namespace DodoFormat
