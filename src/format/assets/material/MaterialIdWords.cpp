/*
 * Reads one id word at a time from a material node and applies this format's limits on top of the
 * general id reader. The reader's state lasts as long as the object, so the ids of one node must
 * go through one object, in file order.
 */
#include "format/assets/material/MaterialIdWords.h"

#include <new>

namespace DodoFormat {

namespace material_id_words_detail {

constexpr u32 MaxTextLength = 0x10000u;
constexpr u32 MaxTableSize = 0x100000u;
constexpr u32 HighestLegacyWord = 3;

IdWordReader::Rules Rules()
{
    IdWordReader::Rules rules;
    rules.maxTableSize = MaxTableSize;
    rules.maxTextLength = MaxTextLength;
    return rules;
}

// Decides on form alone except in two cases: a legacy word passes up to 3, so 4 is refused, and a
// lookback word needs a resolved entry.
bool Accepted(const StoredIdWord& id)
{
    switch (id.form) {
    case StoredIdWord::EForm::Legacy:
        return id.word <= HighestLegacyWord;
    case StoredIdWord::EForm::LookBack:
        return id.resolved;
    case StoredIdWord::EForm::Plain:
    case StoredIdWord::EForm::Inline:
        return true;
    }
    return false;
}

}  // namespace material_id_words_detail

MaterialIdWords::MaterialIdWords() : ids_(material_id_words_detail::Rules()) {}

bool MaterialIdWords::Read(ByteCursor& cursor, std::string* name)
{
    if (name != nullptr) {
        name->clear();
    }
    // Taken before reading, so that an id refused afterwards can be undone in both the cursor and
    // the id reader.
    const IdWordReader::Mark mark = ids_.Position(cursor);
    StoredIdWord id;
    if (!ids_.Read(cursor, id)) {
        return false;
    }
    bool accepted = material_id_words_detail::Accepted(id);
    if (accepted && name != nullptr) {
        try {
            name->assign(id.text);
        } catch (const std::bad_alloc&) {
            // Running out of memory counts as a refusal, so the rewind below covers it too.
            accepted = false;
        }
    }
    if (!accepted) {
        ids_.Rewind(cursor, mark);
    }
    return accepted;
}

}  // namespace DodoFormat
