/*
 * Reads id words from a replay body and resolves their texts against a table that grows as new
 * texts appear. Reading happens on a copy of the cursor, and the cursor, version and entry are
 * written only once the whole word has succeeded.
 */
#include "format/replay/ReplayLookbackTable.h"

#include "format/archive/CMwIdArchiveCodec.h"

#include <new>

namespace DodoFormat {

bool ReplayLookbackTable::Read(ByteCursor& cursor, Entry& entry)
{
    constexpr u32 SupportedVersion = 3;
    ByteCursor ahead = cursor;
    u32 version = version_;
    u32 word = 0;
    if (!ahead.PeekNat32(word)) {
        return false;
    }
    if (word >= 1 && word <= 3) {
        version = word;
        ahead.Skip(4);
    }
    if (version != SupportedVersion || !ahead.ReadNat32(word)) {
        return false;
    }

    const CMwIdArchiveCodec::DecodedWord decoded = CMwIdArchiveCodec::DecodeWord(word);
    Entry read{word, {}};
    if (CMwIdArchiveCodec::IsNameKind(decoded)) {
        const u32 index = decoded.payload;
        // Payload 0 introduces a new text and others count from 1: the first stored text gets
        // index 1, so a later payload of 1 returns entries_[0].
        if (index != 0) {
            if (index > entries_.size()) {
                return false;
            }
            read = entries_[index - 1];
        } else {
            if (entries_.size() >= MaxEntries || !ahead.ReadStringView(read.text, MaxTextLength) ||
                !CMwIdArchiveCodec::EncodeWord(decoded.kind, EntryCount() + 1, read.idWord)) {
                return false;
            }
            try {
                // Nothing after this can fail, so the table gains no text that the cursor has not
                // passed.
                entries_.push_back(read);
            } catch (const std::bad_alloc&) {
                return false;
            }
        }
    }
    version_ = version;
    cursor = ahead;
    entry = read;
    return true;
}

}  // namespace DodoFormat
