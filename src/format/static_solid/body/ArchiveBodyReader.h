#pragma once

#include "engine/core/Types.h"

#include <zlib.h>

#include <array>
#include <string>

class CClassicBufferCrypted;

namespace DodoFormat {

class ArchiveBodyBuffer;
class ByteCursor;
class ArchiveFeedbackQueue;
struct PackEntryBodyRange;

// The cursor through which a static-solid body is read. A decoded body is
// read in place. An encrypted body is deciphered (and inflated) lazily,
// because the cipher takes in the class ids of the nodes as they are parsed:
// input is fetched in pieces only when a read needs more, every decoded byte
// is appended once to the caller's output, and reads below the decoded count
// never touch the source again. The reads themselves go through the shared
// cursor over the decoded bytes. A failed read moves nothing.
class ArchiveBodyReader {
public:
    // Compressed input is fetched in pieces of this many bytes and inflated
    // into a window of WindowSize; plain input comes in words. These sizes
    // decide where fed class ids take effect in the stored bytes.
    static constexpr u32 InputPieceSize = 256;
    static constexpr u32 WindowSize = 1024;
    static constexpr u32 PlainPieceSize = 4;
    static constexpr u32 MaxStringLength = 0x0FFFFFFFu;
    static constexpr u32 RawLocationSize = 48;

    ArchiveBodyReader() = default;
    ~ArchiveBodyReader();
    ArchiveBodyReader(const ArchiveBodyReader&) = delete;
    ArchiveBodyReader& operator=(const ArchiveBodyReader&) = delete;

    // A body already decoded; the bytes are not copied and must outlive the reader.
    bool OpenMemory(const PackEntryBodyRange* range, const u8* bytes, u32 size);
    // A stored body read through its decrypting source; decoded bytes go to
    // output (emptied first). The queue receives the deferred feeds.
    bool OpenEncrypted(const PackEntryBodyRange* range, CClassicBufferCrypted* source, ArchiveBodyBuffer* output,
                       ArchiveFeedbackQueue* feedbackQueue);
    void Close();

    bool Read(void* bytes, u32 count);
    bool Skip(u32 count);
    // False when count x width does not fit 32 bits.
    bool SkipArray(u32 count, u32 width);
    bool ReadU32(u32& value);
    bool ReadU16(u16& value);
    // The stored bits as binary32.
    bool ReadFloat(float& value);
    bool ReadRaw48(std::array<u8, RawLocationSize>& out);
    // u32 length, then the characters, NUL-terminated into buffer; the
    // length must be below capacity.
    bool ReadString(char* buffer, u32 capacity);
    bool ReadStdString(std::string& text);
    bool SkipString();
    bool PeekU32At(u32 offset, u32& value);
    bool PeekU32(u32& value) { return PeekU32At(position_, value); }
    // Decodes up to end without moving the position.
    bool EnsureDecoded(u32 end);
    bool Seek(u32 position);

    u32 Position() const { return position_; }
    u32 DecodedCount() const { return decodedCount_; }
    u32 InputConsumed() const { return inputConsumed_; }
    // The body's size as declared.
    u32 Size() const { return size_; }
    const PackEntryBodyRange* Range() const { return range_; }
    CClassicBufferCrypted* Source() const { return source_; }
    // The decoded bytes [0, DecodedCount()); null before anything is decoded.
    const u8* DecodedBytes() const;

    bool HasError() const { return error_; }
    void MarkError() { error_ = true; }
    // After the root node: everything decoded and read, the source and the
    // inflater used up exactly, no error.
    bool IsCleanEnd();

private:
    bool CanRead(u32 count) const;
    template <typename ReadDecoded>
    bool ReadThroughCursor(u32 count, ReadDecoded&& read);
    bool DecodeLengthPrefixed(u32 maxLength, u32& length);
    bool Refill();
    bool RefillPlain();
    bool RefillCompressed();
    bool FetchCompressedInput();

    const PackEntryBodyRange* range_ = nullptr;
    CClassicBufferCrypted* source_ = nullptr;
    ArchiveFeedbackQueue* feedbackQueue_ = nullptr;
    z_stream zlib_{};
    ArchiveBodyBuffer* output_ = nullptr;
    const u8* memory_ = nullptr;
    std::array<u8, InputPieceSize> inputPiece_{};
    std::array<u8, WindowSize> window_{};
    u32 size_ = 0;
    u32 position_ = 0;
    u32 decodedCount_ = 0;
    u32 inputConsumed_ = 0;
    u32 windowOffset_ = 0;
    u32 windowFill_ = 0;
    bool inflateActive_ = false;
    bool ended_ = false;
    bool error_ = false;
};

}  // namespace DodoFormat
