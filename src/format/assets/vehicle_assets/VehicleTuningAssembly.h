#pragma once

#include "engine/core/Types.h"
#include "engine/game/vehicle_definition/ReplayVehicleTuningDefinition.h"
#include "format/assets/vehicle_assets/CarTuningChunkTable.h"
#include "format/assets/vehicle_assets/TuningChunkValues.h"

#include <optional>
#include <vector>

namespace DodoFormat {

// The whole tuning load from the bytes of a tuning-set file: none on any
// failure, with one line on stderr for each refusal of a value.
std::optional<ReplayVehicleTuningDefinition> LoadVehicleTuningArchive(const std::vector<u8>& bytes);

// Lays the decoded chunks, in file order, over the default tuning. On failure
// tuning is left untouched.
TuningScalarApplyStatus ApplyTuningScalarChunks(const std::vector<TuningChunkValues>& list,
                                                ReplayVehicleTuningDefinition& tuning);
TuningScalarApplyStatus ApplyTuningScalarChunk(ReplayVehicleTuningDefinition& working, const TuningChunkValues& values);

}  // namespace DodoFormat
