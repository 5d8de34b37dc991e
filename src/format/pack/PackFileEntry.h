#pragma once

#include "engine/core/Types.h"

#include <string>

namespace DodoFormat {

// One file of a pack's file table, as stored in the pack head.
struct PackFileEntry {
    u32 folderIndex = InvalidEngineIndex;  // InvalidEngineIndex: the pack root
    std::string name;
    u32 unused = 0;
    u32 size = 0;            // uncompressed size
    u32 compressedSize = 0;
    u32 classId = 0;         // class of the file's GBX root node, 0 for other files
    u32 offset = 0;          // from the pack's data start
    u64 flags = 0;

    // Neither of the two special storage flags is set.
    bool IsPlainFile() const;
    bool IsCompressed() const;
    bool IsEncrypted() const;
    // Set for entries kept as archive nodes, whose bytes are rebuilt on reading.
    bool IsArchiveNode() const;
    // The payload: the compressed size of a compressed entry, else its size.
    u32 StoredSize() const;
};

}  // namespace DodoFormat
