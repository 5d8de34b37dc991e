#pragma once

#include "engine/core/Types.h"

#include <string>
#include <string_view>

class CMwId;

namespace DodoFormat {

// The 32-bit id words of archive bodies: none, a number, two name kinds that
// refer to the lookback table, and a fourth kind that carries no text.
class CMwIdArchiveCodec {
public:
    static constexpr u8 KindNone = 0;
    static constexpr u8 KindNumber = 1;
    static constexpr u8 KindLocalName = 2;
    static constexpr u8 KindTranslatedName = 3;
    static constexpr u8 KindOther = 4;

    static constexpr u32 NoneWord = 0xFFFFFFFFu;
    static constexpr u32 MaxNameIndex = 0x0FFFFFFFu;

    struct DecodedWord {
        u8 kind = KindNone;
        // The number, the lookback index (0: a new string follows) or the low 30 bits.
        u32 payload = 0;

        friend bool operator==(const DecodedWord&, const DecodedWord&) = default;
    };

    struct Record {
        u8 kind = KindNone;
        u32 number = 0;
        std::string name;

        friend bool operator==(const Record&, const Record&) = default;
    };

    static DecodedWord DecodeWord(u32 word);
    static bool IsNameKind(const DecodedWord& decoded);
    // The word of a name kind with a lookback index; false for other kinds or
    // an index that does not fit 28 bits.
    static bool EncodeWord(u8 kind, u32 index, u32& word);

    // A name kind needs a non-empty text; other kinds keep the payload as number.
    static bool MakeRecord(const DecodedWord& decoded, std::string_view text, Record& record);
    // A version-1 word and the text that followed it: 0 is the empty id, 1 and
    // 2 the two name kinds, 3 a number written in decimal; other words fail.
    static bool MakeLegacyRecord(u32 word, std::string_view text, Record& record);
    // None, number and the two name kinds map onto an identifier; the fourth
    // kind has no identifier form and is refused.
    static bool ApplyRecord(const Record& record, CMwId& id);
    static bool ToMwId(const DecodedWord& decoded, std::string_view text, CMwId& id);
};

}  // namespace DodoFormat
