/*
 * Searches a pack's file table by class and matches an archive's external references to files of
 * the same pack. ListPackReferencedFiles loads the archive, parses its reference table, then takes
 * each reference from plain path to the pack's own name to a table entry. A bad archive ends the
 * whole call, while a reference that cannot be matched is only dropped.
 */
#include "format/pack/PackReferencedFiles.h"

#include "format/archive/GbxReferenceTable.h"
#include "format/pack/CPlugFilePack.h"

#include <array>
#include <limits>

namespace DodoFormat {

namespace pack_referenced_files_detail {

constexpr std::size_t MaxPathLength = 512;

}  // namespace pack_referenced_files_detail

const PackFileEntry* FindFirstPackFileOfClass(const CPlugFilePack& pack, u32 classId, std::string& fullName)
{
    std::array<char, pack_referenced_files_detail::MaxPathLength> buffer{};
    for (const PackFileEntry& entry : pack.Files()) {
        if (entry.classId == classId) {
            // The first match decides: when its name does not fit the buffer, the result is null
            // and later files of the class are not tried. fullName is written only on success.
            if (!pack.GetFileFullName(entry, buffer.data(), buffer.size())) {
                return nullptr;
            }
            fullName = buffer.data();
            return &entry;
        }
    }
    return nullptr;
}

std::optional<std::vector<PackReferencedFile>> ListPackReferencedFiles(const CPlugFilePack& pack,
                                                                       std::string_view archivePath,
                                                                       u64 maximumSize)
{
    std::vector<u8> bytes;
    // The parser takes a 32-bit size, so a larger archive is refused before the cast below could
    // cut it.
    if (!pack.ReadFileWithReferences(archivePath, bytes, maximumSize) || bytes.empty() ||
        bytes.size() > std::numeric_limits<u32>::max()) {
        return std::nullopt;
    }
    u32 classId = 0;
    GbxReferenceTable table;
    if (!ParseGbxReferenceTable(bytes.data(), static_cast<u32>(bytes.size()), classId, table)) {
        return std::nullopt;
    }
    std::vector<PackReferencedFile> files;
    std::array<char, pack_referenced_files_detail::MaxPathLength> buffer{};
    for (const GbxExternalReference& reference : table.externals) {
        std::string plainPath;
        // FindFile is given the name that ResolveFileName wrote to buffer, not plainPath, so these
        // steps must run in this order.
        if (reference.UsesResourceIndex() || !ResolveGbxReferencePath(table, archivePath, reference, plainPath) ||
            !pack.ResolveFileName(plainPath.c_str(), buffer.data(), buffer.size())) {
            continue;
        }
        const PackFileEntry* entry = pack.FindFile(buffer.data());
        if (entry == nullptr) {
            continue;
        }
        files.push_back({reference.name, std::string(buffer.data()), entry->classId});
    }
    return files;
}

}  // namespace DodoFormat
