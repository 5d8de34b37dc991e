/*
 * Reads id words from a body and resolves them to ids through the version and the look-back names
 * held in the table. ReadArchiveMwId does the work: it takes the version from a leading 1, 2 or 3
 * while none is fixed, then branches into the legacy form, a look-back, new text or a plain word.
 * The skipping and null-checking variants are thin calls to it. ResetForOpen must run between
 * bodies, because look-back numbers count the names of the current body.
 */
#include "format/static_solid/stream/ArchiveMwIdTable.h"

#include "format/archive/CMwIdArchiveCodec.h"
#include "format/static_solid/body/ArchiveBodyReader.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace DodoFormat {

namespace archive_mw_id_table_detail {

using Codec = CMwIdArchiveCodec;

constexpr u32 kLegacyNoneWord = 0;

void CopyIdText(std::string_view name, char* text, u32 capacity)
{
    if (text == nullptr || capacity == 0) {
        return;
    }
    // One place is kept for the terminator: a 10-character name in a buffer of 8 leaves 7
    // characters and the null.
    const std::size_t length = std::min<std::size_t>(name.size(), capacity - 1);
    if (length > 0) {
        std::memcpy(text, name.data(), length);
    }
    text[length] = '\0';
}

// A version-1 id: 0 for none, else a small word followed by the text of a
// local or translated name, or of a decimal number.
bool ReadLegacyMwId(ArchiveBodyReader& reader, u32 word, CMwId& id, std::string& name)
{
    if (word != kLegacyNoneWord && !reader.ReadStdString(name)) {
        return false;
    }
    Codec::Record record;
    return Codec::MakeLegacyRecord(word, name, record) && Codec::ApplyRecord(record, id);
}

}  // namespace archive_mw_id_table_detail

void ArchiveMwIdTable::ResetForOpen()
{
    entries_.clear();
    entries_.reserve(Capacity);
    lastName_.clear();
}

bool ReadArchiveMwId(ArchiveMwIdTable& table, ArchiveBodyReader& reader, CMwId* idOut, char* text, u32 textCapacity)
{
    using namespace archive_mw_id_table_detail;
    // Both name outputs are emptied first, so a failed read cannot leave the previous name behind.
    CopyIdText({}, text, textCapacity);
    table.lastName_.clear();
    const u32 start = reader.Position();
    const u8 startVersion = table.version_;
    auto fail = [&] {
        reader.Seek(start);
        table.version_ = startVersion;
        return false;
    };

    u32 word = 0;
    if (!reader.ReadU32(word)) {
        return fail();
    }
    // While no version is fixed, a 1, 2 or 3 is the version and the id word follows it; once
    // version_ is nonzero the same values are read as id words.
    if (table.version_ == 0 && word >= 1 && word <= 3) {
        table.version_ = static_cast<u8>(word);
        if (!reader.ReadU32(word)) {
            return fail();
        }
    }

    CMwId id;
    std::string name;
    bool storeInTable = false;
    try {
        if (table.version_ == 1) {
            if (!ReadLegacyMwId(reader, word, id, name)) {
                return fail();
            }
        } else {
            const Codec::DecodedWord decoded = Codec::DecodeWord(word);
            if (Codec::IsNameKind(decoded) && decoded.payload != 0 && table.version_ == 3) {
                // Payloads are 1-based: with two names kept, 1 and 2 are valid and 3 is refused.
                if (decoded.payload > table.entries_.size()) {
                    return fail();
                }
                id = table.entries_[decoded.payload - 1];
                name = id.Name();
            } else if (Codec::IsNameKind(decoded)) {
                // A name kind with a payload needs a fixed version; version 2 reads its text in
                // place and stores nothing.
                if (decoded.payload != 0 && table.version_ == 0) {
                    return fail();
                }
                if (!reader.ReadStdString(name) || !Codec::ToMwId(decoded, name, id)) {
                    return fail();
                }
                storeInTable = table.version_ == 3;
            } else if (!Codec::ToMwId(decoded, {}, id)) {
                return fail();
            }
        }
        if (storeInTable && table.entries_.size() < ArchiveMwIdTable::Capacity) {
            table.entries_.push_back(id);
        }
        if (!name.empty()) {
            table.lastName_.assign(name.substr(0, ArchiveMwIdTable::MaxLastNameLength));
        }
    } catch (const std::bad_alloc&) {
        return fail();
    }
    CopyIdText(name, text, textCapacity);
    if (idOut != nullptr) {
        *idOut = std::move(id);
    }
    return true;
}

bool SkipArchiveMwId(ArchiveMwIdTable& table, ArchiveBodyReader& reader)
{
    return ReadArchiveMwId(table, reader, nullptr, nullptr, 0);
}

bool ReadArchiveMwIdInto(ArchiveMwIdTable& table, ArchiveBodyReader& reader, CMwId* id)
{
    return id != nullptr && ReadArchiveMwId(table, reader, id, nullptr, 0);
}

}  // namespace DodoFormat
