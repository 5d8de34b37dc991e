#pragma once

#include "engine/core/Types.h"
#include "format/pack/PackFileEntry.h"
#include "format/pack/PackMemoryBuffer.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace DodoFormat {
class InstalledPackKeyCatalog;
}

// An opened installed pack. It reads from the caller's bytes, which must
// outlive it; nothing is decrypted until a file is read.
class CPlugFilePack {
public:
    using FileEntry = DodoFormat::PackFileEntry;

    struct Folder {
        u32 parentIndex = InvalidEngineIndex;
        std::string name;
    };

    CPlugFilePack() = default;
    ~CPlugFilePack();
    CPlugFilePack(const CPlugFilePack&) = delete;
    CPlugFilePack& operator=(const CPlugFilePack&) = delete;

    // Opens a pack file: its prefix and version must be right, the catalog
    // must hold the pack's key, and the decrypted head must authenticate and
    // decode. name is the pack's name without extension. On failure the pack
    // stays closed.
    bool OpenFromMemory(const void* data, std::size_t size, const DodoFormat::InstalledPackKeyCatalog& catalog, const char* name);

    bool IsOpen() const { return open_; }

    // The catalog's spelling with the first letter upper-cased.
    const std::string& Name() const { return name_; }
    const u8* Bytes() const { return data_; }
    std::size_t Size() const { return size_; }
    u32 DataStart() const { return dataStart_; }
    const std::array<u8, 16>& Key() const { return key_; }
    const std::vector<Folder>& Folders() const { return folders_; }
    const std::vector<FileEntry>& Files() const { return files_; }

    // The first entry whose folder chain and name equal fullName; null when none.
    const FileEntry* FindFile(std::string_view fullName) const;

    // Writes "folder\...\name" with a terminator; false when it does not fit
    // or the entry is not one of this pack's.
    bool GetFileFullName(const FileEntry& entry, char* buffer, std::size_t capacity) const;

    // Extracts a whole file, decrypted and inflated. The output is emptied
    // first; false when there is no such entry, extraction fails or the file
    // is larger than maximumSize, the most its reader takes (refused before
    // anything is decrypted or inflated).
    bool ReadFile(std::string_view fullName, std::vector<u8>& out, u64 maximumSize) const;
    bool ReadFileToBuffer(std::string_view fullName, DodoFormat::PackMemoryBuffer& out, u64 maximumSize) const;
    // As ReadFile, except that entries kept as archive nodes are rebuilt.
    bool ReadFileWithReferences(std::string_view fullName, std::vector<u8>& out, u64 maximumSize) const;
    // Extraction of a known entry of this pack.
    bool ExtractEntry(const FileEntry& entry, std::vector<u8>& out, u64 maximumSize) const;

    // Finds a file by its name or, failing that, by its hashed alternative,
    // and copies the full name found with a terminator into the buffer.
    bool ResolveFileName(const char* name, char* buffer, std::size_t capacity) const;

private:
    void Close();
    const std::string& FullNameOf(std::size_t index) const { return fullNames_[index]; }

    const u8* data_ = nullptr;
    std::size_t size_ = 0;
    u32 dataStart_ = 0;
    std::array<u8, 16> key_{};
    std::string name_;
    std::vector<Folder> folders_;
    std::vector<FileEntry> files_;
    std::vector<std::string> fullNames_;
    bool open_ = false;
};
