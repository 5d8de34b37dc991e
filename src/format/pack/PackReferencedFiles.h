#pragma once

#include "engine/core/Types.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CPlugFilePack;

namespace DodoFormat {

struct PackFileEntry;

// The first file of the pack's table whose root node has the class, and its
// full name; null when there is none.
const PackFileEntry* FindFirstPackFileOfClass(const CPlugFilePack& pack, u32 classId, std::string& fullName);

// A pack file that an archive of the same pack refers to.
struct PackReferencedFile {
    // The name as the referencing archive writes it.
    std::string referenceName;
    // The file's full name in the pack.
    std::string path;
    // The class of the file's root node, as the pack's file table gives it.
    u32 classId = 0;
};

// The files that the external file references of the archive at archivePath
// name, in the order of its reference table. References to resources, and
// those that resolve to no file of the pack, are left out. None when the
// archive cannot be read, is larger than maximumSize or its reference table
// is malformed. Throws only std::bad_alloc.
std::optional<std::vector<PackReferencedFile>> ListPackReferencedFiles(const CPlugFilePack& pack,
                                                                       std::string_view archivePath,
                                                                       u64 maximumSize);

}  // namespace DodoFormat
