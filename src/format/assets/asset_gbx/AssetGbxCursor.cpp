/*
 * Reads strings, id words and node references from an asset body on top of ByteCursor, and can
 * skip those a reader does not need. Id words depend on the lookback table in ids_, so undoing
 * such a read means restoring the table along with the byte position. Reads made of several parts
 * therefore run inside Whole, while the private skip helpers leave the undoing to their callers.
 */
#include "format/assets/asset_gbx/AssetGbxCursor.h"

#include "engine/core/math/GmNat3.h"
#include "format/assets/asset_gbx/AssetGbxHeader.h"
#include "format/assets/block_info/BlockUnitInfoReader.h"

#include <new>

namespace DodoFormat {

namespace asset_gbx_cursor_detail {

constexpr u32 MaxRefArrayCount = 0x100000u;
constexpr u32 MaxRefArraysCount = 0x10000u;

// Keeps at most capacity - 1 characters of the text.
bool CopyTruncated(std::string_view text, std::string& out, u32 capacity)
{
    // Capacity must be at least 1, or the subtraction wraps and nothing is cut; the callers test
    // for that. A capacity of 5 keeps 4 characters.
    try {
        out.assign(text.substr(0, capacity - 1));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace asset_gbx_cursor_detail

AssetGbxCursor::AssetGbxCursor(const u8* data, u32 size, const AssetGbxHeader& header)
    : AssetGbxCursor(data, size, header.bodyOffset, &header)
{
}

// Only the cursor and its id table are put back; anything read has already stored in the caller's
// variables stays. Calls may nest: a failing inner read returns to its own start, then the outer
// one to the start of the whole.
template <typename Read>
bool AssetGbxCursor::Whole(Read&& read)
{
    const IdWordReader::Mark mark = ids_.Position(*this);
    if (read()) {
        return true;
    }
    ids_.Rewind(*this, mark);
    return false;
}

bool AssetGbxCursor::ReadNat8(u32& value)
{
    u8 byte = 0;
    if (!ReadNat8(byte)) {
        return false;
    }
    value = byte;
    return true;
}

bool AssetGbxCursor::ReadNat16(u32& value)
{
    u16 word = 0;
    if (!ReadNat16(word)) {
        return false;
    }
    value = word;
    return true;
}

bool AssetGbxCursor::ReadStringInto(std::string* text, u32 capacity)
{
    const u32 start = Offset();
    std::string_view read;
    if (!ReadStringView(read)) {
        return false;
    }
    // Truncation affects only the copy, since the cursor has already passed the full string.
    if (text != nullptr && capacity > 0 && !asset_gbx_cursor_detail::CopyTruncated(read, *text, capacity)) {
        Seek(start);
        return false;
    }
    return true;
}

bool AssetGbxCursor::ReadStringExact(std::string& text, u32 capacity)
{
    // Capacity 0 is refused first, because capacity - 1 would wrap to the largest u32.
    return capacity != 0 && ReadString(text, capacity - 1);
}

bool AssetGbxCursor::ReadMwIdText(std::string* text, u32 capacity, u32* word)
{
    if (text != nullptr) {
        text->clear();
    }
    const IdWordReader::Mark mark = ids_.Position(*this);
    StoredIdWord id;
    // No rewind is made here, so a failed ids_.Read has to leave the cursor where it was.
    if (!ids_.Read(*this, id)) {
        return false;
    }
    if (word != nullptr) {
        *word = id.word;
    }
    // A lookback word keeps the text of its entry; a missing entry reads as empty.
    if (text != nullptr && capacity > 0 && !asset_gbx_cursor_detail::CopyTruncated(id.text, *text, capacity)) {
        ids_.Rewind(*this, mark);
        return false;
    }
    return true;
}

bool AssetGbxCursor::SkipInlineUnitAfterRef(u32 nodeIndex)
{
    u32 next = 0;
    // The class id is only peeked at. If it is another value, or too few bytes remain, no inline
    // unit follows and the bytes belong to the next read.
    if (nodeIndex == NoneNodeIndex || !PeekNat32(next) || next != UnitInfoClassId) {
        return true;
    }
    Skip(4);
    GmNat3 offset;
    return ReadBlockUnitInfoBody(*this, offset, nullptr);
}

bool AssetGbxCursor::SkipNodeRef()
{
    return Whole([this] {
        u32 nodeIndex = 0;
        return ReadNodeRef(nodeIndex) && SkipInlineUnitAfterRef(nodeIndex);
    });
}

bool AssetGbxCursor::SkipNodeRefs(u32 count)
{
    for (u32 i = 0; i < count; ++i) {
        if (!SkipNodeRef()) {
            return false;
        }
    }
    return true;
}

bool AssetGbxCursor::SkipNodeRefArray()
{
    return Whole([this] {
        u32 count = 0;
        // The count is limited to 1,048,576 before the loop, so a damaged count fails at once.
        return ReadNat32(count) && count <= asset_gbx_cursor_detail::MaxRefArrayCount && SkipNodeRefs(count);
    });
}

bool AssetGbxCursor::SkipNodeRefArrays()
{
    namespace d = asset_gbx_cursor_detail;
    return Whole([this] {
        u32 count = 0;
        if (!ReadNat32(count) || count > d::MaxRefArraysCount) {
            return false;
        }
        for (u32 i = 0; i < count; ++i) {
            u32 inner = 0;
            if (!ReadNat32(inner) || inner > d::MaxRefArraysCount || !SkipNodeRefs(inner)) {
                return false;
            }
        }
        return true;
    });
}

bool AssetGbxCursor::ReadDescriptorRefPath(std::string* path, u32 capacity)
{
    if (path != nullptr) {
        path->clear();
    }
    return Whole([&] {
        u32 nodeIndex = 0;
        if (!ReadNodeRef(nodeIndex)) {
            return false;
        }
        if (path != nullptr && header_ != nullptr && nodeIndex != NoneNodeIndex) {
            bool isExternal = false;
            if (!header_->DescriptorRefPath(nodeIndex, *path, capacity, isExternal)) {
                return false;
            }
            // An external reference has no inline node behind it, so the bytes that follow are not
            // examined.
            if (isExternal) {
                return true;
            }
        }
        return SkipInlineUnitAfterRef(nodeIndex);
    });
}

}  // namespace DodoFormat
