#pragma once

#include "engine/core/Types.h"
#include "format/replay/ReplayIdent.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace DodoFormat {

// What the ghost walk gathers from one ghost's chunks for the decoders that
// follow. Offsets count from the start of the ghost span (the replay body
// from its ghost chunk on); views point into it.

// Where the input chunk's parts lie and the words read from its header.
struct ReplayGhostInputRecord {
    u32 headerOffset = 0;
    u32 nameTableOffset = 0;
    u32 eventHeaderOffset = 0;
    u32 eventsOffset = 0;
    u32 chunkEndOffset = 0;
    u32 eventDurationMs = 0;
    u32 firstHeaderWord = 0;
    u32 nameCount = 0;
    u32 eventCount = 0;
    u32 secondHeaderWord = 0;
    u32 validationSeed = 0;
    std::vector<std::string_view> actionNames;
    bool inputChunkSeen = false;
    // The event duration is not 0.
    bool hasInput = false;
};

// The recorded results; invalid when a result chunk is malformed or the
// inputs come too late in the ghost.
struct ReplayGhostMetadataRecord {
    bool valid = true;
    std::optional<u32> raceTimeMs;
    std::optional<u32> respawnCount;
    std::optional<u32> stuntScore;
};

// The car's three-part identifier, as the ghost names it.
struct ReplayGhostVehicle {
    std::string_view id;
    std::string_view collection;
    std::string_view author;

    ReplayIdent ToIdent() const { return {std::string(id), std::string(collection), std::string(author)}; }
};

struct ReplayGhostRecord {
    ReplayGhostInputRecord input;
    // The payload of the ghost's first state chunk.
    std::optional<std::span<const u8>> stateSpan;
    ReplayGhostMetadataRecord metadata;
    ReplayGhostVehicle vehicle;
};

}  // namespace DodoFormat
