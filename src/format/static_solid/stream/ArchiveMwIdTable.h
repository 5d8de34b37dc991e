#pragma once

#include "engine/core/Types.h"
#include "engine/core/nod/CMwId.h"

#include <string>
#include <vector>

namespace DodoFormat {

class ArchiveBodyReader;

// The look-back state of a body's id words: the version the first id word
// fixes and, in version 3, the names read so far. The table keeps at most
// Capacity names; later new names are still read, just not kept.
class ArchiveMwIdTable {
public:
    static constexpr u32 Capacity = 128;
    static constexpr u32 MaxLastNameLength = 63;

    // Empties the table for a new body; the version is kept.
    void ResetForOpen();

    u8 Version() const { return version_; }
    const std::vector<CMwId>& Entries() const { return entries_; }
    // The text of the last name read, when it had one.
    const std::string& LastName() const { return lastName_; }
    bool HasLastName() const { return !lastName_.empty(); }

private:
    friend bool ReadArchiveMwId(ArchiveMwIdTable&, ArchiveBodyReader&, CMwId*, char*, u32);

    u8 version_ = 0;
    std::vector<CMwId> entries_;
    std::string lastName_;
};

// Reads one id word (and its text) in the body's id rules. id and text may
// be null; text, when given with a capacity, receives the name truncated to
// capacity - 1 characters. On failure nothing moves.
bool ReadArchiveMwId(ArchiveMwIdTable& table, ArchiveBodyReader& reader, CMwId* id, char* text, u32 textCapacity);
bool SkipArchiveMwId(ArchiveMwIdTable& table, ArchiveBodyReader& reader);
// As ReadArchiveMwId; false when id is null.
bool ReadArchiveMwIdInto(ArchiveMwIdTable& table, ArchiveBodyReader& reader, CMwId* id);

}  // namespace DodoFormat
