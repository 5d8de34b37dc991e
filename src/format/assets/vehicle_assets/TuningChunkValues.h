#pragma once

#include "engine/core/Types.h"
#include "format/archive/ids/SceneIds.h"
#include "format/assets/vehicle_assets/TuningArchive.h"

#include <vector>

namespace DodoFormat {

// The plain values of one decoded car tuning chunk: its reals and its
// naturals, each in field order. Curves and arrays are read by other passes.
struct TuningChunkValues {
    static constexpr u32 MaxReals = 32;
    static constexpr u32 MaxNaturals = 8;

    u32 chunkId = 0;
    std::vector<float> reals;
    std::vector<u32> naturals;
};

enum class TuningChunkDecodeStatus : u8 {
    Decoded,
    ChunkFailed,
    NoEndMarker,
    AllocationFailure,
};

// The entry that opens every decoded list; it carries no values.
inline constexpr u32 TuningChunkListHeadId = SceneIds::TuningBase::ClassId;
// Head entry, at most 126 chunks, end marker.
inline constexpr u32 MaxTuningChunkEntries = 128;

// Decodes the active tuning chunk by chunk up to its end marker. On failure
// the list is empty.
TuningChunkDecodeStatus DecodeTuningChunkValues(const TuningArchive& archive, std::vector<TuningChunkValues>& list);

// Decodes the chunk at position and moves position past it.
bool DecodeTuningChunk(const TuningArchive& archive, u64& position, TuningChunkValues& values);

}  // namespace DodoFormat
