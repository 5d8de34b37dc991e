/*
 * Translates id words in two steps: a word is split into a kind and a payload, and these, with any
 * text, become a Record that can be applied to a CMwId. Version-1 words are mapped onto the same
 * kinds, so both forms share MakeRecord and its checks. Failures, including running out of memory
 * for a name, come back as false.
 */
#include "format/archive/CMwIdArchiveCodec.h"

#include "engine/core/nod/CMwId.h"

#include <charconv>
#include <new>

namespace DodoFormat {

CMwIdArchiveCodec::DecodedWord CMwIdArchiveCodec::DecodeWord(u32 word)
{
    // Tested first because this word also has both top bits set and would otherwise decode as
    // KindOther.
    if (word == NoneWord) {
        return {KindNone, 0};
    }
    // The top two bits choose the kind: 0x80000003 is a translated name with index 3, and
    // 0xC0000001 is KindOther with payload 1.
    switch (word >> 30) {
    case 0:
        return {KindNumber, word};
    case 1:
        // The mask also drops bits 28 and 29, so 0x50000005 gives index 5 just as 0x40000005 does,
        // and encoding again yields the latter.
        return {KindLocalName, word & MaxNameIndex};
    case 2:
        return {KindTranslatedName, word & MaxNameIndex};
    default:
        return {KindOther, word & 0x3FFFFFFFu};
    }
}

bool CMwIdArchiveCodec::IsNameKind(const DecodedWord& decoded)
{
    return decoded.kind == KindLocalName || decoded.kind == KindTranslatedName;
}

bool CMwIdArchiveCodec::EncodeWord(u8 kind, u32 index, u32& word)
{
    // A larger index would spill into the bits above the 28-bit field and could change the kind.
    if (index > MaxNameIndex) {
        return false;
    }
    if (kind == KindLocalName) {
        word = index | 0x40000000u;
        return true;
    }
    if (kind == KindTranslatedName) {
        word = index | 0x80000000u;
        return true;
    }
    return false;
}

bool CMwIdArchiveCodec::MakeRecord(const DecodedWord& decoded, std::string_view text, Record& record)
{
    if (IsNameKind(decoded)) {
        if (text.empty()) {
            return false;
        }
        try {
            // The name is assigned before the other fields, so a failed allocation leaves the
            // record as it was.
            record.name.assign(text);
        } catch (const std::bad_alloc&) {
            return false;
        }
        record.kind = decoded.kind;
        record.number = 0;
        return true;
    }
    record.kind = decoded.kind;
    record.number = decoded.payload;
    record.name.clear();
    return true;
}

bool CMwIdArchiveCodec::MakeLegacyRecord(u32 word, std::string_view text, Record& record)
{
    switch (word) {
    case 0:
        return MakeRecord(DecodedWord{KindNone, 0}, {}, record);
    case 1:
        // The zero payload has no effect, because MakeRecord ignores it for name kinds.
        return MakeRecord(DecodedWord{KindLocalName, 0}, text, record);
    case 2:
        return MakeRecord(DecodedWord{KindTranslatedName, 0}, text, record);
    case 3: {
        u32 number = 0;
        const char* last = text.data() + text.size();
        const auto [end, error] = std::from_chars(text.data(), last, number);
        // The whole text must be digits that fit a u32: "12" gives 12, while "12a", "-1" and
        // "4294967296" fail.
        if (text.empty() || error != std::errc() || end != last) {
            return false;
        }
        return MakeRecord(DecodedWord{KindNumber, number}, {}, record);
    }
    default:
        return false;
    }
}

bool CMwIdArchiveCodec::ApplyRecord(const Record& record, CMwId& id)
{
    try {
        switch (record.kind) {
        case KindNone:
            id.SetInvalid();
            return true;
        case KindNumber:
            id.SetNumber(record.number);
            return true;
        case KindLocalName:
        case KindTranslatedName:
            // Records can be filled in without MakeRecord, so the empty name is refused here as
            // well.
            if (record.name.empty()) {
                return false;
            }
            id.SetName(record.kind == KindLocalName ? CMwId::EKind::LocalName : CMwId::EKind::TranslatedName,
                record.name);
            return true;
        default:
            return false;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CMwIdArchiveCodec::ToMwId(const DecodedWord& decoded, std::string_view text, CMwId& id)
{
    Record record;
    // The identifier is touched only after the record was made, so a name without text leaves it
    // unchanged.
    return MakeRecord(decoded, text, record) && ApplyRecord(record, id);
}

}  // namespace DodoFormat
