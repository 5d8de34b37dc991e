#pragma once

#include "engine/core/Types.h"

#include <limits>
#include <span>
#include <string>
#include <string_view>

namespace DodoFormat {

// A bounded little-endian read position over bytes it does not own. Every
// read either succeeds completely or leaves the offset where it was, so a
// reader can try a read and fall back without copying the cursor.
class ByteCursor {
public:
    static constexpr u32 NoLengthLimit = std::numeric_limits<u32>::max();

    ByteCursor() = default;
    // An offset past the end is allowed; every read then fails. A null data
    // pointer reads as no bytes.
    ByteCursor(const u8* data, u32 size, u32 offset = 0)
        : data_(data), size_(data != nullptr ? size : 0), offset_(offset)
    {
    }

    const u8* Data() const { return data_; }
    u32 Size() const { return size_; }
    u32 Offset() const { return offset_; }
    u32 Remaining() const { return offset_ < size_ ? size_ - offset_ : 0; }
    bool AtEnd() const { return offset_ == size_; }

    // False, and nothing moves, for an offset past the end.
    bool Seek(u32 offset);

    bool PeekNat32(u32& value) const;
    // The word at any offset of the bytes, for readers that search for a pattern.
    bool PeekNat32At(u32 offset, u32& value) const;

    // The first offset, from the cursor's on, of a word that matches; the cursor does not move.
    template <typename Matches>
    bool FindWord(Matches&& matches, u32& offset) const
    {
        for (u32 at = offset_; at < size_ && size_ - at >= 4; ++at) {
            u32 word = 0;
            PeekNat32At(at, word);
            if (matches(word)) {
                offset = at;
                return true;
            }
        }
        return false;
    }

    bool ReadNat8(u8& value);
    bool ReadNat16(u16& value);
    bool ReadNat32(u32& value);
    bool ReadNat64(u64& value);
    // The binary32 with the stored bits.
    bool ReadReal(float& value);
    bool ReadReals(std::span<float> values);
    bool ReadBytes(std::span<u8> out);
    // The next count bytes in place.
    bool ReadView(u32 count, std::span<const u8>& view);
    // True only when the next word equals the expected one; it is then consumed.
    bool ExpectNat32(u32 expected);

    bool Skip(u32 count);
    // count elements of width bytes; the product is checked against u32 overflow.
    bool SkipElements(u32 count, u32 width);

    // A u32 length, then that many bytes of text. The length must not exceed maxLength.
    bool ReadStringView(std::string_view& text, u32 maxLength = NoLengthLimit);
    // As ReadStringView; running out of memory fails the read.
    bool ReadString(std::string& text, u32 maxLength = NoLengthLimit);
    bool SkipString(u32 maxLength = NoLengthLimit);
    // A u32 size, then that many bytes.
    bool SkipSizedBlock();
    // The "SKIP" marker, a u32 size, then that many bytes.
    bool SkipMarkedChunk();

private:
    const u8* data_ = nullptr;
    u32 size_ = 0;
    u32 offset_ = 0;
};

}  // namespace DodoFormat
