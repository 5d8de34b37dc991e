#pragma once

#include "engine/core/Types.h"
#include "engine/game/vehicle_definition/ReplayVehicleTuningDefinition.h"
#include "format/assets/vehicle_assets/CarTuningChunkSchema.h"
#include "format/assets/vehicle_assets/TuningChunkValues.h"

#include <cstddef>

namespace DodoFormat {

enum class TuningScalarApplyStatus : u8 {
    Applied,
    NonFiniteReal,
    InvalidSurfaceMaterial,
    // The entry holds fewer values than its chunk's mapping reads.
    MissingValue,
};

// Index-checked access to the decoded values of one chunk, for its mapping.
class TuningChunkValueReader {
public:
    explicit TuningChunkValueReader(const TuningChunkValues& values) : values_(values) {}

    u32 ChunkId() const { return values_.chunkId; }
    // 0 and a missing value when the chunk holds fewer.
    float Real(std::size_t index);
    u32 Natural(std::size_t index);
    bool Missing() const { return missing_; }

    // A value the tuning cannot take fails the chunk.
    void Refuse(TuningScalarApplyStatus status) { refusal_ = status; }
    TuningScalarApplyStatus Status() const;

private:
    const TuningChunkValues& values_;
    bool missing_ = false;
    TuningScalarApplyStatus refusal_ = TuningScalarApplyStatus::Applied;
};

// One car tuning chunk: how its fields lie in the file and which tuning
// fields its values set. A few older chunk forms have a mapping but no
// layout: the decode pass refuses them, only callers that decode chunks
// themselves apply them.
struct CarTuningChunkRow {
    CarTuningChunkSchema schema;
    bool hasSchema = false;
    // Null for chunks whose values no tuning field takes.
    void (*apply)(ReplayVehicleTuningDefinition& tuning, TuningChunkValueReader& values) = nullptr;
};

// The row of the chunk id, or null for a chunk no tuning reader knows.
const CarTuningChunkRow* FindCarTuningChunkRow(u32 chunkId);

}  // namespace DodoFormat
