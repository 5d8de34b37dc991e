#include "format/assets/asset_gbx/AssetGbxCursor.h"

#include "engine/core/math/GmNat3.h"
#include "format/assets/asset_gbx/AssetGbxHeader.h"
#include "format/assets/block_info/BlockUnitInfoReader.h"
#include "format/archive/LittleEndian.h"

#include <bit>
#include <charconv>
#include <new>

namespace DodoFormat {

namespace asset_gbx_cursor_detail {

constexpr u32 MaxRefArrayCount = 0x100000u;
constexpr u32 MaxRefArraysCount = 0x10000u;

using Codec = DodoFormat::CMwIdArchiveCodec;

bool ParseDecimalNumber(const std::string& text, u32& number)
{
    if (text.empty()) {
        return false;
    }
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, number, 10);
    return result.ec == std::errc() && result.ptr == end;
}

}  // namespace asset_gbx_cursor_detail

bool AssetGbxCursor::PeekNat32(u32& value) const
{
    if (data == nullptr || Remaining() < 4) {
        return false;
    }
    const u8* p = data + position;
    value = LoadLittleEndianU32(p);
    return true;
}

bool AssetGbxCursor::ReadNat32(u32* value)
{
    if (value == nullptr || !PeekNat32(*value)) {
        return false;
    }
    position += 4;
    return true;
}

bool AssetGbxCursor::ReadNat8(u32& value)
{
    if (data == nullptr || Remaining() < 1) {
        return false;
    }
    value = data[position];
    position += 1;
    return true;
}

bool AssetGbxCursor::ReadNat16(u32& value)
{
    if (data == nullptr || Remaining() < 2) {
        return false;
    }
    value = LoadLittleEndianU16(&data[position]);
    position += 2;
    return true;
}

bool AssetGbxCursor::ReadReal(float& value)
{
    u32 bits = 0;
    if (!ReadNat32(bits)) {
        return false;
    }
    value = std::bit_cast<float>(bits);
    return true;
}

bool AssetGbxCursor::ReadReals(std::array<float, 12>& values)
{
    for (float& value : values) {
        if (!ReadReal(value)) {
            return false;
        }
    }
    return true;
}

bool AssetGbxCursor::Skip(u32 count)
{
    if (Remaining() < count || (count > 0 && data == nullptr)) {
        return false;
    }
    position += count;
    return true;
}

bool AssetGbxCursor::SkipSizedBlock()
{
    u32 count = 0;
    return ReadNat32(count) && Skip(count);
}

bool AssetGbxCursor::ReadString(std::string& text)
{
    u32 length = 0;
    if (!ReadNat32(length) || Remaining() < length) {
        return false;
    }
    try {
        text.assign(reinterpret_cast<const char*>(data + position), length);
    } catch (const std::bad_alloc&) {
        return false;
    }
    position += length;
    return true;
}

bool AssetGbxCursor::ReadStringInto(std::string* text, u32 capacity)
{
    std::string read;
    if (!ReadString(read)) {
        return false;
    }
    if (text != nullptr && capacity > 0) {
        if (read.size() > capacity - 1) {
            read.resize(capacity - 1);
        }
        *text = std::move(read);
    }
    return true;
}

bool AssetGbxCursor::ReadStringExact(std::string& text, u32 capacity)
{
    u32 length = 0;
    if (capacity == 0 || !ReadNat32(length) || length >= capacity || Remaining() < length) {
        return false;
    }
    try {
        text.assign(reinterpret_cast<const char*>(data + position), length);
    } catch (const std::bad_alloc&) {
        return false;
    }
    position += length;
    return true;
}

bool AssetGbxCursor::ReadIdWord(u32& word)
{
    if (!ReadNat32(word)) {
        return false;
    }
    if (idVersionSeen == 0 && word >= 1 && word <= 3) {
        idVersion = word;
        idVersionSeen = 1;
        return ReadNat32(word);
    }
    return true;
}

bool AssetGbxCursor::SkipMwId() { return ReadMwIdText(nullptr, 0, nullptr); }

bool AssetGbxCursor::ReadMwIdText(std::string* text, u32 capacity, u32* word)
{
    namespace d = asset_gbx_cursor_detail;
    if (text != nullptr) {
        text->clear();
    }
    u32 w = 0;
    if (!ReadIdWord(w)) {
        return false;
    }
    if (word != nullptr) {
        *word = w;
    }
    if (idVersionSeen != 0 && idVersion == 1) {
        return w == 0 || ReadStringInto(text, capacity);
    }
    const d::Codec::DecodedWord decoded = d::Codec::DecodeWord(w);
    if (!d::Codec::IsNameKind(decoded)) {
        return true;
    }
    if (idVersionSeen != 0 && idVersion == 2) {
        return ReadStringInto(text, capacity);
    }
    if (decoded.payload == 0) {
        if (idVersionSeen == 0) {
            return ReadStringInto(text, capacity);
        }
        std::string name;
        if (!ReadString(name)) {
            return false;
        }
        try {
            lookback.push_back(name);
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (text != nullptr && capacity > 0) {
            if (name.size() > capacity - 1) {
                name.resize(capacity - 1);
            }
            *text = std::move(name);
        }
        return true;
    }
    // A back reference carries no text; a missing entry reads as empty.
    if (text != nullptr && capacity > 0 && idVersionSeen != 0 && decoded.payload <= lookback.size()) {
        *text = lookback[decoded.payload - 1];
        if (text->size() > capacity - 1) {
            text->resize(capacity - 1);
        }
    }
    return true;
}

bool AssetGbxCursor::ReadMwIdRecord(DodoFormat::CMwIdArchiveCodec::Record& record)
{
    namespace d = asset_gbx_cursor_detail;
    u32 w = 0;
    if (!ReadIdWord(w)) {
        return false;
    }
    if (idVersionSeen != 0 && idVersion == 1) {
        d::Codec::Record legacy;
        if (w == 0) {
            record = legacy;
            return true;
        }
        std::string text;
        if (!ReadString(text)) {
            return false;
        }
        if (w == 1 || w == 2) {
            if (text.empty()) {
                return false;
            }
            legacy.kind = w == 1 ? d::Codec::KindLocalName : d::Codec::KindTranslatedName;
            legacy.name = std::move(text);
        } else if (w == 3) {
            legacy.kind = d::Codec::KindNumber;
            if (!d::ParseDecimalNumber(text, legacy.number)) {
                return false;
            }
        } else {
            return false;
        }
        record = std::move(legacy);
        return true;
    }
    const d::Codec::DecodedWord decoded = d::Codec::DecodeWord(w);
    std::string text;
    if (d::Codec::IsNameKind(decoded)) {
        if (idVersionSeen != 0 && idVersion == 2) {
            if (!ReadString(text)) {
                return false;
            }
        } else if (decoded.payload == 0) {
            if (!ReadString(text)) {
                return false;
            }
            if (idVersionSeen != 0) {
                try {
                    lookback.push_back(text);
                } catch (const std::bad_alloc&) {
                    return false;
                }
            }
        } else {
            if (idVersionSeen == 0 || decoded.payload > lookback.size()) {
                return false;
            }
            text = lookback[decoded.payload - 1];
        }
    }
    d::Codec::Record built;
    try {
        if (!d::Codec::MakeRecord(decoded, text, built)) {
            return false;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    record = std::move(built);
    return true;
}

bool AssetGbxCursor::ReadNodeRef(u32& nodeIndex) { return ReadNat32(nodeIndex); }

bool AssetGbxCursor::SkipInlineUnitAfterRef(u32 nodeIndex)
{
    u32 next = 0;
    if (nodeIndex == NoneNodeIndex || !PeekNat32(next) || next != UnitInfoClassId) {
        return true;
    }
    position += 4;
    GmNat3 offset;
    return ReadBlockUnitInfoBody(*this, offset, nullptr);
}

bool AssetGbxCursor::SkipNodeRef()
{
    u32 nodeIndex = 0;
    return ReadNodeRef(nodeIndex) && SkipInlineUnitAfterRef(nodeIndex);
}

bool AssetGbxCursor::SkipNodeRefArray()
{
    namespace d = asset_gbx_cursor_detail;
    u32 count = 0;
    if (!ReadNat32(count) || count > d::MaxRefArrayCount) {
        return false;
    }
    for (u32 i = 0; i < count; ++i) {
        if (!SkipNodeRef()) {
            return false;
        }
    }
    return true;
}

bool AssetGbxCursor::SkipNodeRefArrays()
{
    namespace d = asset_gbx_cursor_detail;
    u32 count = 0;
    if (!ReadNat32(count) || count > d::MaxRefArraysCount) {
        return false;
    }
    for (u32 i = 0; i < count; ++i) {
        u32 inner = 0;
        if (!ReadNat32(inner) || inner > d::MaxRefArraysCount) {
            return false;
        }
        for (u32 j = 0; j < inner; ++j) {
            if (!SkipNodeRef()) {
                return false;
            }
        }
    }
    return true;
}

bool AssetGbxCursor::ReadDescriptorRefPath(std::string* path, u32 capacity)
{
    if (path != nullptr) {
        path->clear();
    }
    u32 nodeIndex = 0;
    if (!ReadNodeRef(nodeIndex)) {
        return false;
    }
    if (path != nullptr && header != nullptr && nodeIndex != NoneNodeIndex) {
        bool isExternal = false;
        if (!header->DescriptorRefPath(nodeIndex, *path, capacity, isExternal)) {
            return false;
        }
        if (isExternal) {
            return true;
        }
    }
    return SkipInlineUnitAfterRef(nodeIndex);
}

}  // namespace DodoFormat
