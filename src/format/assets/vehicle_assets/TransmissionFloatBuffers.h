#pragma once

#include "engine/core/Types.h"
#include "engine/game/vehicle_definition/ReplayVehicleTuningDefinition.h"
#include "format/assets/vehicle_assets/TuningArchive.h"

#include <array>
#include <cstddef>
#include <vector>

namespace DodoFormat {

enum class TransmissionFloatBufferSource : u32 {
    GearSpeedRatio = 0,
    UpshiftThreshold = 1,
    DownshiftThreshold = 2,
    RpmWanted = 3,
};

inline constexpr u32 TransmissionFloatBufferSourceCount = 4;

const char* FloatBufferSourceName(TransmissionFloatBufferSource source);

// One per-gear table as stored in the tuning: a count, then that many reals.
struct TransmissionFloatBuffer {
    TransmissionFloatBufferSource source = TransmissionFloatBufferSource::GearSpeedRatio;
    std::vector<float> values;
};

enum class TransmissionFloatBufferReadStatus : u8 {
    Read,
    ChunkUnreadable,
    AllocationFailure,
    WrongBufferCount,
};

enum class TransmissionFloatBufferApplyStatus : u8 {
    Applied,
    NonFiniteValue,
    CountsDiffer,
    // A derived entry came out infinite or NaN (a zero gear ratio, an overflow).
    NonFiniteDerivedValue,
    AllocationFailure,
};

// The working state of the derivation; the buffers are borrowed.
struct TransmissionTableBuilder {
    std::array<const TransmissionFloatBuffer*, TransmissionFloatBufferSourceCount> buffers{};
    std::size_t count = 0;
    std::vector<float> targetInputBias;
    std::vector<float> rpmDelta;
};

// The four buffers in the order rpmWanted, gearSpeedRatio, upshiftThreshold,
// downshiftThreshold. On failure the list is empty.
TransmissionFloatBufferReadStatus ReadTransmissionFloatBuffers(const TuningArchive& archive,
                                                               std::vector<TransmissionFloatBuffer>& buffers);
bool ReadFloatBuffer(const TuningArchive& archive, u64& position, TransmissionFloatBufferSource source,
                     TransmissionFloatBuffer& buffer);

// Checks the buffers, derives the target input bias and rpm delta tables with
// the tuning's engine input maximum and installs the gear tables.
TransmissionFloatBufferApplyStatus ApplyTransmissionFloatBuffers(const std::vector<TransmissionFloatBuffer>& buffers,
                                                                 ReplayVehicleTuningDefinition& tuning);

// False when a buffer is missing or shorter than the builder's count.
bool BuildTransmissionTables(TransmissionTableBuilder& builder, float engineInputMaximum);
void InstallTransmissionTables(const TransmissionTableBuilder& builder, ReplayVehicleTuningDefinition& tuning);

}  // namespace DodoFormat
