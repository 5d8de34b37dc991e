/*
 * Steps over the id words of a collection body without handing their values on. Both constructors
 * give the id reader the same rules; plain id words go through that reader, while name ids are
 * decoded here because their text may follow even a lookback index.
 */
#include "format/assets/collection/CollectionBodyCursor.h"

#include "format/archive/CMwIdArchiveCodec.h"

namespace DodoFormat {

namespace collection_body_cursor_detail {

IdWordReader::Rules Rules()
{
    IdWordReader::Rules rules;
    rules.legacyTexts = false;
    rules.keepsTable = false;
    return rules;
}

}  // namespace collection_body_cursor_detail

CollectionBodyCursor::CollectionBodyCursor() : ids_(collection_body_cursor_detail::Rules()) {}

CollectionBodyCursor::CollectionBodyCursor(const u8* data, u32 size, u32 position)
    : ByteCursor(data, size, position), ids_(collection_body_cursor_detail::Rules())
{
}

bool CollectionBodyCursor::SkipCollectionId()
{
    StoredIdWord ignored;
    return ids_.Read(*this, ignored);
}

bool CollectionBodyCursor::SkipCollectionNameId()
{
    // Kept so that a word of another kind, or a text block that cannot be skipped, puts the cursor
    // back where it stood before the call.
    const u32 start = Offset();
    u32 word = 0;
    if (!ReadNat32(word)) {
        return false;
    }
    const auto decoded = CMwIdArchiveCodec::DecodeWord(word);
    if (!CMwIdArchiveCodec::IsNameKind(decoded)) {
        Seek(start);
        return false;
    }
    if (decoded.payload == 0) {
        if (!SkipSizedBlock()) {
            Seek(start);
            return false;
        }
        return true;
    }
    // Some files store the text even behind a lookback index: skip it only
    // when the next bytes look like a short printable string.
    std::string_view text;
    // The probe is a copy, so when the guess fails the real cursor stays right after the word and
    // the call still succeeds. A text such as "Coast" is stepped over; one holding a byte 7 is
    // left unread.
    ByteCursor probe = *this;
    if (!probe.ReadStringView(text, 128) || text.empty()) {
        return true;
    }
    for (const char c : text) {
        // Bytes from 128 up fail here whether char is signed or not: they are either negative or
        // above 126.
        if (c < 32 || c > 126) {
            return true;
        }
    }
    Seek(probe.Offset());
    return true;
}

}  // namespace DodoFormat
