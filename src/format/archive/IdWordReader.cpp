/*
 * Decodes id words whose meaning depends on state carried from earlier words: the body's version
 * and the texts already seen. Words must therefore be read in file order with one reader per body,
 * or after a Reset. Read undoes its own failures, and ReadRecord also undoes words that were read
 * but give no record. The table holds views, so the cursor's bytes must outlive it.
 */
#include "format/archive/IdWordReader.h"

#include <new>

namespace DodoFormat {

bool IdWordReader::Read(ByteCursor& cursor, StoredIdWord& id)
{
    const Mark mark = Position(cursor);
    u32 word = 0;
    if (!cursor.ReadNat32(word)) {
        return false;
    }
    // The version word is looked for only while none is known: a first word of 3 sets version 3
    // and the next word is the id. Later, a 3 is an ordinary id word.
    if (version_ == 0 && word >= 1 && word <= 3) {
        version_ = word;
        if (!cursor.ReadNat32(word)) {
            Rewind(cursor, mark);
            return false;
        }
    }
    StoredIdWord read;
    read.word = word;
    read.decoded = CMwIdArchiveCodec::DecodeWord(word);
    if (!ReadText(cursor, read)) {
        Rewind(cursor, mark);
        return false;
    }
    id = read;
    return true;
}

bool IdWordReader::ReadText(ByteCursor& cursor, StoredIdWord& id)
{
    if (version_ == 1 && rules_.legacyTexts) {
        id.form = StoredIdWord::EForm::Legacy;
        return id.word == 0 || cursor.ReadStringView(id.text, rules_.maxTextLength);
    }
    if (!CMwIdArchiveCodec::IsNameKind(id.decoded)) {
        id.form = StoredIdWord::EForm::Plain;
        return true;
    }
    const u32 index = id.decoded.payload;
    // Index 0 means that the text follows; in version 2 it follows whatever the index. Index 1
    // refers to the first table entry.
    if (version_ != 2 && index != 0) {
        id.form = StoredIdWord::EForm::LookBack;
        // Only version-3 bodies have a table to refer to.
        id.resolved = version_ == 3 && index <= table_.size();
        if (id.resolved) {
            id.text = table_[index - 1];
        }
        return true;
    }
    id.form = StoredIdWord::EForm::Inline;
    if (!cursor.ReadStringView(id.text, rules_.maxTextLength)) {
        return false;
    }
    if (version_ != 3 || !rules_.keepsTable) {
        return true;
    }
    // The text has been consumed by now; Read rewinds the cursor when this fails.
    if (table_.size() >= rules_.maxTableSize) {
        return false;
    }
    try {
        table_.push_back(id.text);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool IdWordReader::ReadRecord(ByteCursor& cursor, CMwIdArchiveCodec::Record& record)
{
    const Mark mark = Position(cursor);
    StoredIdWord id;
    if (!Read(cursor, id)) {
        return false;
    }
    bool made = false;
    switch (id.form) {
    case StoredIdWord::EForm::Legacy:
        made = CMwIdArchiveCodec::MakeLegacyRecord(id.word, id.text, record);
        break;
    case StoredIdWord::EForm::LookBack:
        made = id.resolved && CMwIdArchiveCodec::MakeRecord(id.decoded, id.text, record);
        break;
    case StoredIdWord::EForm::Plain:
    case StoredIdWord::EForm::Inline:
        made = CMwIdArchiveCodec::MakeRecord(id.decoded, id.text, record);
        break;
    }
    // Read succeeded, so its changes stand until undone here, including a version just set or a
    // text just added.
    if (!made) {
        Rewind(cursor, mark);
    }
    return made;
}

IdWordReader::Mark IdWordReader::Position(const ByteCursor& cursor) const
{
    return Mark{cursor.Offset(), version_, static_cast<u32>(table_.size())};
}

void IdWordReader::Rewind(ByteCursor& cursor, const Mark& mark)
{
    cursor.Seek(mark.offset);
    version_ = mark.version;
    if (table_.size() > mark.tableSize) {
        table_.resize(mark.tableSize);
    }
}

void IdWordReader::Reset()
{
    version_ = 0;
    table_.clear();
}

}  // namespace DodoFormat
