#include "format/pack/CPlugFilePack.h"

#include "format/archive/ByteBufferGrowth.h"
#include "format/archive/PackCipher.h"
#include "format/pack/InstalledPackKeyCatalog.h"
#include "format/pack/PackArchiveNodeRebuild.h"
#include "format/pack/PackHashedFileName.h"
#include "format/pack/PackInflate.h"
#include "format/pack/PackLayout.h"

#include <openssl/crypto.h>

#include <cstring>
#include <new>

namespace plug_file_pack_detail {

// Path candidates for the hashed alternative of a name, most specific first.
template <typename Visit>
bool PackVisitHashedAlternatives(const char* name, Visit&& visit)
{
    char hashed[512];
    if (DodoFormat::IsMediaSolidPath(name) && DodoFormat::HashedSolidPackFileName(name, hashed, sizeof hashed) && visit(hashed)) {
        return true;
    }
    if (DodoFormat::IsMobilPath(name) && DodoFormat::HashedMobilPackFileName(name, hashed, sizeof hashed) && visit(hashed)) {
        return true;
    }
    const char* lastSeparator = std::strrchr(name, '\\');
    if (lastSeparator == nullptr) {
        return false;
    }
    const std::size_t folderLength = static_cast<std::size_t>(lastSeparator - name) + 1;
    char folder[512];
    if (folderLength >= sizeof folder) {
        return false;
    }
    std::memcpy(folder, name, folderLength);
    folder[folderLength] = '\0';
    return DodoFormat::HashedPackFileName(name, folder, hashed, sizeof hashed) && visit(hashed);
}

}  // namespace plug_file_pack_detail

CPlugFilePack::~CPlugFilePack()
{
    Close();
}

void CPlugFilePack::Close()
{
    OPENSSL_cleanse(key_.data(), key_.size());
    data_ = nullptr;
    size_ = 0;
    dataStart_ = 0;
    name_.clear();
    folders_.clear();
    files_.clear();
    fullNames_.clear();
    open_ = false;
}

bool CPlugFilePack::OpenFromMemory(const void* data, std::size_t size, const DodoFormat::InstalledPackKeyCatalog& catalog,
                                   const char* name)
{
    Close();
    if (data == nullptr || name == nullptr || name[0] == '\0') {
        return false;
    }
    const DodoFormat::InstalledPackKeyCatalog::Entry* keyEntry = catalog.FindPack(name);
    if (keyEntry == nullptr) {
        return false;
    }
    DodoFormat::PackLayout::PackHead head;
    if (!DodoFormat::PackLayout::DecodePackHead(static_cast<const u8*>(data), size, keyEntry->key, head)) {
        return false;
    }
    try {
        std::vector<Folder> folders;
        folders.reserve(head.folders.size());
        std::vector<std::string> folderPaths;
        folderPaths.reserve(head.folders.size());
        for (DodoFormat::PackLayout::FolderRecord& record : head.folders) {
            std::string path;
            if (record.parentIndex != InvalidEngineIndex) {
                path = folderPaths[record.parentIndex];
            }
            path += record.name;
            path += '\\';
            folderPaths.push_back(std::move(path));
            folders.push_back(Folder{record.parentIndex, std::move(record.name)});
        }
        std::vector<std::string> fullNames;
        fullNames.reserve(head.files.size());
        for (const FileEntry& entry : head.files) {
            std::string fullName;
            if (entry.folderIndex != InvalidEngineIndex) {
                fullName = folderPaths[entry.folderIndex];
            }
            fullName += entry.name;
            fullNames.push_back(std::move(fullName));
        }
        name_ = keyEntry->name;
        folders_ = std::move(folders);
        files_ = std::move(head.files);
        fullNames_ = std::move(fullNames);
    } catch (const std::bad_alloc&) {
        Close();
        return false;
    }
    if (name_[0] >= 'a' && name_[0] <= 'z') {
        name_[0] = static_cast<char>(name_[0] - 'a' + 'A');
    }
    data_ = static_cast<const u8*>(data);
    size_ = size;
    dataStart_ = head.dataStart;
    key_ = keyEntry->key;
    open_ = true;
    return true;
}

const CPlugFilePack::FileEntry* CPlugFilePack::FindFile(std::string_view fullName) const
{
    for (std::size_t i = 0; i < files_.size(); ++i) {
        if (fullNames_[i] == fullName) {
            return &files_[i];
        }
    }
    return nullptr;
}

bool CPlugFilePack::GetFileFullName(const FileEntry& entry, char* buffer, std::size_t capacity) const
{
    if (buffer == nullptr || capacity == 0 || files_.empty() || &entry < files_.data() ||
        &entry >= files_.data() + files_.size()) {
        return false;
    }
    const std::string& fullName = FullNameOf(static_cast<std::size_t>(&entry - files_.data()));
    if (fullName.size() >= capacity) {
        return false;
    }
    std::memcpy(buffer, fullName.data(), fullName.size());
    buffer[fullName.size()] = '\0';
    return true;
}

bool CPlugFilePack::ExtractEntry(const FileEntry& entry, std::vector<u8>& out, u64 maximumSize) const
{
    out.clear();
    if (!open_ || entry.size > maximumSize) {
        return false;
    }
    u64 stored = 0;
    const u64 begin = static_cast<u64>(dataStart_) + entry.offset;
    if (!DodoFormat::PackLayout::EntryStoredByteCount(entry, stored) || begin > size_ || size_ - begin < stored) {
        return false;
    }
    const u8* bytes = data_ + begin;
    const std::size_t payloadSize = entry.StoredSize();

    std::vector<u8> decrypted;
    const u8* payload = bytes;
    if (entry.IsEncrypted()) {
        const std::size_t blockBytes = static_cast<std::size_t>(stored) - DodoFormat::PackLayout::IvSize;
        if (!DodoFormat::TryResizeBytes(decrypted, blockBytes)) {
            return false;
        }
        DodoFormat::PackCipher cipher;
        if (!cipher.SetKey(key_.data(), key_.size()) || !cipher.Reset(bytes) ||
            !cipher.DecryptBlocks(bytes + DodoFormat::PackLayout::IvSize, decrypted.data(), blockBytes / DodoFormat::PackLayout::BlockSize)) {
            return false;
        }
        payload = decrypted.data();
    }

    if (entry.IsCompressed()) {
        return DodoFormat::InflateExactly(payload, payloadSize, entry.size, out);
    }
    if (!DodoFormat::TryAppendBytes(out, payload, payloadSize)) {
        out.clear();
        return false;
    }
    return true;
}

bool CPlugFilePack::ReadFile(std::string_view fullName, std::vector<u8>& out, u64 maximumSize) const
{
    out.clear();
    const FileEntry* entry = FindFile(fullName);
    return entry != nullptr && ExtractEntry(*entry, out, maximumSize);
}

bool CPlugFilePack::ReadFileToBuffer(std::string_view fullName, DodoFormat::PackMemoryBuffer& out,
                                     u64 maximumSize) const
{
    return ReadFile(fullName, out.bytes, maximumSize);
}

bool CPlugFilePack::ReadFileWithReferences(std::string_view fullName, std::vector<u8>& out, u64 maximumSize) const
{
    out.clear();
    const FileEntry* entry = FindFile(fullName);
    if (entry == nullptr) {
        return false;
    }
    if (entry->IsArchiveNode()) {
        return entry->size <= maximumSize && DodoFormat::RebuildPackArchiveNodeFile(*this, *entry, out);
    }
    return ExtractEntry(*entry, out, maximumSize);
}

bool CPlugFilePack::ResolveFileName(const char* name, char* buffer, std::size_t capacity) const
{
    if (name == nullptr || name[0] == '\0' || buffer == nullptr || capacity == 0) {
        return false;
    }
    const FileEntry* found = FindFile(name);
    if (found == nullptr) {
        plug_file_pack_detail::PackVisitHashedAlternatives(name, [&](const char* candidate) {
            found = FindFile(candidate);
            return found != nullptr;
        });
    }
    return found != nullptr && GetFileFullName(*found, buffer, capacity);
}
