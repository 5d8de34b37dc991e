#pragma once

#include "engine/core/Types.h"
#include "format/archive/ByteCursor.h"
#include "format/archive/CMwIdArchiveCodec.h"

#include <limits>
#include <span>
#include <string_view>
#include <vector>

namespace DodoFormat {

// One id word as the body stores it, before a reader applies its own rules.
struct StoredIdWord {
    enum class EForm : u8 {
        // None, a number or the fourth kind: the word is the whole id.
        Plain,
        // A version-1 word: 0 is the empty id, any other word was followed by its text.
        Legacy,
        // A name whose text followed the word.
        Inline,
        // A name that refers to an earlier text by its lookback index.
        LookBack,
    };

    EForm form = EForm::Plain;
    // The word after the version word, when the id carried one.
    u32 word = 0;
    CMwIdArchiveCodec::DecodedWord decoded;
    // Legacy and Inline: the text that followed. LookBack: the table entry
    // when the table holds it, else empty. Points into the cursor's bytes.
    std::string_view text;
    // LookBack only: the table holds the entry.
    bool resolved = false;
};

// The id-word state of one archive body: the version that the first id word
// fixes (1 to 3) and, from version 3 on, the table of texts that lookback
// words refer to. Readers differ in a few rules, which they state once here.
class IdWordReader {
public:
    static constexpr u32 NoLimit = std::numeric_limits<u32>::max();

    struct Rules {
        // Version-1 bodies store every id as a small word followed by its text.
        bool legacyTexts = true;
        // Without a table, version-3 texts are stepped over and lookback words stay unresolved.
        bool keepsTable = true;
        u32 maxTableSize = NoLimit;
        u32 maxTextLength = NoLimit;
    };

    // Where the state was, for a reader that rejects a word after reading it.
    struct Mark {
        u32 offset = 0;
        u32 version = 0;
        u32 tableSize = 0;
    };

    IdWordReader() = default;
    explicit IdWordReader(const Rules& rules) : rules_(rules) {}

    // Reads one id word and its text. A failure moves neither the cursor nor
    // the state: the bytes ran out, a text is too long, or the table is full.
    bool Read(ByteCursor& cursor, StoredIdWord& id);

    // The strict reading shared by the node archives: a version-1 word maps
    // to its id (3 is a decimal number), a lookback word must name an entry
    // and a name must not be empty. Moves nothing on failure.
    bool ReadRecord(ByteCursor& cursor, CMwIdArchiveCodec::Record& record);

    Mark Position(const ByteCursor& cursor) const;
    void Rewind(ByteCursor& cursor, const Mark& mark);

    // 0 until the first id word fixed it.
    u32 Version() const { return version_; }
    bool VersionSeen() const { return version_ != 0; }
    std::span<const std::string_view> Table() const { return table_; }
    const Rules& GetRules() const { return rules_; }
    void Reset();

private:
    bool ReadText(ByteCursor& cursor, StoredIdWord& id);

    Rules rules_;
    u32 version_ = 0;
    std::vector<std::string_view> table_;
};

}  // namespace DodoFormat
