#pragma once

#include "engine/core/Types.h"
#include "format/archive/GbxReferenceTable.h"

#include <span>
#include <vector>

namespace DodoFormat {

// The two archives a replay reader opens: the replay itself and the map it
// embeds (or a standalone map). Both are tested only as far as the readers
// use them, at fixed offsets whatever the header version.
enum class ReplayGbxKind : u8 {
    Replay,
    Challenge,
};

enum class ReplayGbxOpenResult : u8 {
    Success,
    // The head, the header chunks, the reference table or the body sizes.
    Refused,
    AllocationFailed,
    // The LZO block, or a stated size beyond the reader's limit.
    DecompressionFailed,
};

struct ReplayGbxArchive {
    GbxReferenceTable table;
    std::vector<u8> body;
};

// Checks the container and decompresses its body into archive.body, which
// is left empty on failure.
ReplayGbxOpenResult OpenReplayGbx(std::span<const u8> file, ReplayGbxKind kind, ReplayGbxArchive& archive);

}  // namespace DodoFormat
