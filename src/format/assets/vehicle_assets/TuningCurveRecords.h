#pragma once

#include "engine/core/Types.h"
#include "engine/game/vehicle_definition/ReplayVehicleTuningDefinition.h"
#include "format/assets/vehicle_assets/TuningArchive.h"

#include <vector>

namespace DodoFormat {

// One key curve as read from a car tuning chunk. ordinal counts the chunk's
// curve fields from 0, absent curves included.
struct TuningCurveRecord {
    u32 chunkId = 0;
    u32 ordinal = 0;
    u32 interpolation = 0;
    std::vector<ReplayTuningCurveKey> keys;
};

inline constexpr u32 MaxTuningCurveRecords = 64;

enum class TuningCurveReadStatus : u8 {
    Read,
    ChunkFailed,
    NoEndMarker,
    AllocationFailure,
};

enum class TuningCurveApplyStatus : u8 {
    Applied,
    NonFiniteKey,
    RequiredCurveMissing,
    AllocationFailure,
};

// Reads every curve of the active tuning, up to its end marker. On failure
// the list is empty.
TuningCurveReadStatus ReadTuningCurveRecords(const TuningArchive& archive, std::vector<TuningCurveRecord>& records);
bool ReadTuningArchiveChunk(const TuningArchive& archive, u64& position, std::vector<TuningCurveRecord>& records,
                            bool& ended);
bool ReadTuningCurveReference(TuningArchiveCursor& cursor, u32 chunkId, u32 ordinal,
                              std::vector<TuningCurveRecord>& records);
// The node body after its class id.
bool ReadTuningCurveNode(TuningArchiveCursor& cursor, TuningCurveRecord& record);

// Validates the records and fills all curve slots of the tuning: those the
// file provides and the three fixed feedback ramps.
TuningCurveApplyStatus ApplyTuningCurves(const std::vector<TuningCurveRecord>& records,
                                         ReplayVehicleTuningDefinition& tuning);

}  // namespace DodoFormat
