#include "format/assets/collection/CollectionBodyCursor.h"

#include "format/archive/CMwIdArchiveCodec.h"
#include "format/archive/LittleEndian.h"

#include <bit>

namespace DodoFormat {

bool CollectionBodyCursor::ReadNat32(u32& value)
{
    if (Remaining() < 4) {
        return false;
    }
    const u8* p = data + position;
    value = LoadLittleEndianU32(p);
    position += 4;
    return true;
}

bool CollectionBodyCursor::ReadReal(float& value)
{
    u32 bits = 0;
    if (!ReadNat32(bits)) {
        return false;
    }
    value = std::bit_cast<float>(bits);
    return true;
}

bool CollectionBodyCursor::Skip(u32 count)
{
    if (count > Remaining()) {
        return false;
    }
    position += count;
    return true;
}

bool CollectionBodyCursor::SkipSizedBlock()
{
    u32 length = 0;
    return ReadNat32(length) && Skip(length);
}

bool CollectionBodyCursor::SkipCollectionId()
{
    u32 word = 0;
    if (!ReadNat32(word)) {
        return false;
    }
    if (!idVersionSeen && word >= 1 && word <= 3) {
        idVersion = word;
        idVersionSeen = true;
        if (!ReadNat32(word)) {
            return false;
        }
    }
    const auto decoded = DodoFormat::CMwIdArchiveCodec::DecodeWord(word);
    if (!DodoFormat::CMwIdArchiveCodec::IsNameKind(decoded)) {
        return true;
    }
    if ((idVersionSeen && idVersion == 2) || decoded.payload == 0) {
        return SkipSizedBlock();
    }
    return true;
}

bool CollectionBodyCursor::SkipCollectionNameId()
{
    u32 word = 0;
    if (!ReadNat32(word)) {
        return false;
    }
    const auto decoded = DodoFormat::CMwIdArchiveCodec::DecodeWord(word);
    if (!DodoFormat::CMwIdArchiveCodec::IsNameKind(decoded)) {
        return false;
    }
    if (decoded.payload == 0) {
        return SkipSizedBlock();
    }
    // Some files store the text even behind a lookback index: skip it only
    // when the next bytes look like a short printable string.
    if (Remaining() < 4) {
        return true;
    }
    const u8* p = data + position;
    const u32 length = LoadLittleEndianU32(p);
    if (length < 1 || length > 128 || Remaining() - 4 < length) {
        return true;
    }
    for (u32 i = 0; i < length; ++i) {
        if (p[4 + i] < 32 || p[4 + i] > 126) {
            return true;
        }
    }
    position += 4 + length;
    return true;
}

}  // namespace DodoFormat
