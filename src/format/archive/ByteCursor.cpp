/*
 * Implements the cursor's reads as a bounds check followed by a move of the offset. The checks
 * compare a request with what remains instead of adding it to the offset, so a huge length taken
 * from the data cannot wrap around and pass. Composite reads are built on peeks, which move
 * nothing, and advance only once the whole item is known to fit.
 */
#include "format/archive/ByteCursor.h"

#include "format/archive/GbxChunkMarkers.h"
#include "format/archive/LittleEndian.h"

#include <bit>
#include <cstring>
#include <new>

namespace DodoFormat {

bool ByteCursor::Seek(u32 offset)
{
    // The offset equal to the size is accepted; it is the AtEnd position.
    if (offset > size_) {
        return false;
    }
    offset_ = offset;
    return true;
}

bool ByteCursor::PeekNat32(u32& value) const { return PeekNat32At(offset_, value); }

bool ByteCursor::PeekNat32At(u32 offset, u32& value) const
{
    // The first test keeps the subtraction from wrapping. Testing offset + 4 against the size
    // would wrap for offsets near the u32 maximum.
    if (offset > size_ || size_ - offset < 4) {
        return false;
    }
    value = LoadLittleEndianU32(data_ + offset);
    return true;
}

bool ByteCursor::ReadNat8(u8& value)
{
    if (Remaining() < 1) {
        return false;
    }
    value = data_[offset_];
    offset_ += 1;
    return true;
}

bool ByteCursor::ReadNat16(u16& value)
{
    if (Remaining() < 2) {
        return false;
    }
    value = LoadLittleEndianU16(data_ + offset_);
    offset_ += 2;
    return true;
}

bool ByteCursor::ReadNat32(u32& value)
{
    if (!PeekNat32(value)) {
        return false;
    }
    offset_ += 4;
    return true;
}

bool ByteCursor::ReadNat64(u64& value)
{
    if (Remaining() < 8) {
        return false;
    }
    // Both halves are widened to 64 bits before the shift; shifting a u32 by 32 would be
    // undefined.
    const u64 low = LoadLittleEndianU32(data_ + offset_);
    const u64 high = LoadLittleEndianU32(data_ + offset_ + 4);
    value = low | (high << 32);
    offset_ += 8;
    return true;
}

bool ByteCursor::ReadReal(float& value)
{
    u32 bits = 0;
    if (!ReadNat32(bits)) {
        return false;
    }
    value = std::bit_cast<float>(bits);
    return true;
}

bool ByteCursor::ReadReals(std::span<float> values)
{
    // Dividing avoids an overflowing product: 10 remaining bytes allow 2 floats. Once this passes,
    // no ReadReal in the loop can fail, so its result is not tested.
    if (values.size() > Remaining() / 4) {
        return false;
    }
    for (float& value : values) {
        ReadReal(value);
    }
    return true;
}

bool ByteCursor::ReadBytes(std::span<u8> out)
{
    if (out.size() > Remaining()) {
        return false;
    }
    // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!out.empty()) {
        std::memcpy(out.data(), data_ + offset_, out.size());
    }
    offset_ += static_cast<u32>(out.size());
    return true;
}

bool ByteCursor::ReadView(u32 count, std::span<const u8>& view)
{
    if (count > Remaining()) {
        return false;
    }
    view = std::span<const u8>(data_ + offset_, count);
    offset_ += count;
    return true;
}

bool ByteCursor::ExpectNat32(u32 expected)
{
    u32 value = 0;
    if (!PeekNat32(value) || value != expected) {
        return false;
    }
    offset_ += 4;
    return true;
}

bool ByteCursor::Skip(u32 count)
{
    if (count > Remaining()) {
        return false;
    }
    offset_ += count;
    return true;
}

bool ByteCursor::SkipElements(u32 count, u32 width)
{
    // In 32 bits, 0x40000000 elements of width 4 would multiply to 0 and skip nothing. The
    // narrowing cast is exact because the total was first compared with a u32.
    const u64 total = static_cast<u64>(count) * width;
    return total <= Remaining() && Skip(static_cast<u32>(total));
}

bool ByteCursor::ReadStringView(std::string_view& text, u32 maxLength)
{
    u32 length = 0;
    // A successful peek proves that at least 4 bytes remain, so the subtraction in the last test
    // cannot wrap. The order of the tests matters.
    if (!PeekNat32(length) || length > maxLength || length > Remaining() - 4) {
        return false;
    }
    // The view points into the cursor's own bytes and is valid only as long as they are.
    text = std::string_view(reinterpret_cast<const char*>(data_ + offset_ + 4), length);
    offset_ += 4 + length;
    return true;
}

bool ByteCursor::ReadString(std::string& text, u32 maxLength)
{
    // ReadStringView has already moved past the text when the copy can fail, so the start is kept
    // to restore it.
    const u32 start = offset_;
    std::string_view view;
    if (!ReadStringView(view, maxLength)) {
        return false;
    }
    try {
        text.assign(view);
    } catch (const std::bad_alloc&) {
        offset_ = start;
        return false;
    }
    return true;
}

bool ByteCursor::SkipString(u32 maxLength)
{
    std::string_view ignored;
    return ReadStringView(ignored, maxLength);
}

// A sized block has the same layout as a string, a u32 length and then the bytes.
bool ByteCursor::SkipSizedBlock() { return SkipString(); }

bool ByteCursor::SkipMarkedChunk()
{
    u32 size = 0;
    // size first holds the marker and then, through the second peek, the block's length. Both
    // peeks together prove that 8 bytes remain: with 20 left, a length of up to 12 passes.
    if (!PeekNat32(size) || size != GbxChunkMarkers::Skip || !PeekNat32At(offset_ + 4, size) ||
        size > Remaining() - 8) {
        return false;
    }
    offset_ += 8 + size;
    return true;
}

}  // namespace DodoFormat
