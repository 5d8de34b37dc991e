/*
 * Reads four per-gear float tables from two chunks of a tuning archive and derives two more from
 * them. ReadTransmissionFloatBuffers collects the stored tables, each tagged with its source;
 * ApplyTransmissionFloatBuffers then checks them, has the derived tables built and copies all of
 * them into the tuning. The derivation uses the tuning's engineInputMaximum, so that value must be
 * set before the tables are applied.
 */
#include "format/assets/vehicle_assets/TransmissionFloatBuffers.h"

#include "format/archive/ids/SceneIds.h"
#include "format/assets/vehicle_assets/CarTuningChunkSchema.h"

#include <cmath>
#include <cstdio>
#include <new>

namespace DodoFormat {

namespace transmission_detail {

constexpr u32 RpmWantedChunk = SceneIds::CarTuning::Chunk(0x57);
constexpr u32 GearTablesChunk = SceneIds::CarTuning::Chunk(0x5D);

// The enum value doubles as the index into TransmissionTableBuilder::buffers, so renumbering the
// enum moves the slots.
std::size_t SourceSlot(TransmissionFloatBufferSource source)
{
    return static_cast<std::size_t>(source);
}

bool AllFinite(const std::vector<float>& values)
{
    for (const float value : values) {
        if (!std::isfinite(value)) {
            return false;
        }
    }
    return true;
}

// Position must point at the chunk id. It moves past the id only on a match, which leaves it at
// the chunk's first field.
bool ReadChunkIdAt(const TuningArchive& archive, u64& position, u32 chunkId)
{
    TuningArchiveCursor cursor(archive, position);
    u32 id = 0;
    if (!cursor.ReadNat(id) || id != chunkId) {
        return false;
    }
    position = cursor.Position();
    return true;
}

// Walks the chunk field by field as its schema lists them. Curve nodes and arrays vary in length,
// so every field before an array must be passed to find where that array starts. On failure,
// arrays already read stay in buffers and the caller clears them.
bool ReadGearTablesChunk(const TuningArchive& archive, u64 position, std::vector<TransmissionFloatBuffer>& buffers)
{
    // The order in which the arrays occur in the chunk; nothing in the file names them, so
    // position alone decides which table is which.
    static constexpr std::array<TransmissionFloatBufferSource, 3> ArraySources = {
        TransmissionFloatBufferSource::GearSpeedRatio,
        TransmissionFloatBufferSource::UpshiftThreshold,
        TransmissionFloatBufferSource::DownshiftThreshold,
    };
    const CarTuningChunkSchema* schema = FindCarTuningChunkSchema(GearTablesChunk);
    if (schema == nullptr || !ReadChunkIdAt(archive, position, GearTablesChunk)) {
        return false;
    }
    std::size_t arrayIndex = 0;
    for (u32 field = 0; field < schema->fieldCount; ++field) {
        const auto kind = static_cast<CarTuningFieldKind>(schema->kinds[field]);
        if (kind == CarTuningFieldKind::CurveNode) {
            // A new cursor is made for each field because ReadFloatBuffer takes and returns a
            // plain position, which is what carries the walk forward.
            TuningArchiveCursor cursor(archive, position);
            if (!cursor.SkipEmbeddedNode()) {
                return false;
            }
            position = cursor.Position();
        } else if (kind == CarTuningFieldKind::NatArray) {
            // More arrays than known sources fail here. Fewer pass, and are caught by the buffer
            // count in ReadTransmissionFloatBuffers.
            if (arrayIndex >= ArraySources.size()) {
                return false;
            }
            TransmissionFloatBuffer buffer;
            if (!ReadFloatBuffer(archive, position, ArraySources[arrayIndex], buffer)) {
                return false;
            }
            buffers.push_back(std::move(buffer));
            ++arrayIndex;
        } else {
            // Every other field kind is passed over as a single Nat.
            TuningArchiveCursor cursor(archive, position);
            if (!cursor.SkipNat()) {
                return false;
            }
            position = cursor.Position();
        }
    }
    return true;
}

}  // namespace transmission_detail

const char* FloatBufferSourceName(TransmissionFloatBufferSource source)
{
    switch (source) {
    case TransmissionFloatBufferSource::GearSpeedRatio:
        return "gearSpeedRatio";
    case TransmissionFloatBufferSource::UpshiftThreshold:
        return "upshiftThreshold";
    case TransmissionFloatBufferSource::DownshiftThreshold:
        return "downshiftThreshold";
    case TransmissionFloatBufferSource::RpmWanted:
        return "rpmWanted";
    }
    return "unknown";
}

// Reads a count and then that many reals. Position advances only on success, and a count of 0
// succeeds with an empty table.
bool ReadFloatBuffer(const TuningArchive& archive, u64& position, TransmissionFloatBufferSource source,
                     TransmissionFloatBuffer& buffer)
{
    const u64 size = archive.bytes.size();
    // Position is compared first, since size - position is unsigned and would wrap if position lay
    // beyond the end.
    if (position > size || size - position < 4) {
        return false;
    }
    TuningArchiveCursor cursor(archive, position);
    u32 count = 0;
    // The count is held against the bytes left before any memory is requested. With 100 bytes and
    // position 60, (100 - 60 - 4) / 4 = 9 values fit, so a count of 10 is refused and a damaged
    // count cannot ask for gigabytes.
    if (!cursor.ReadNat(count) || static_cast<u64>(count) > (size - position - 4) / 4) {
        return false;
    }
    buffer.source = source;
    try {
        buffer.values.resize(count);
    } catch (const std::bad_alloc&) {
        // Running out of memory here is reported as plain false, so ReadTransmissionFloatBuffers
        // returns ChunkUnreadable for it, not AllocationFailure.
        buffer.values.clear();
        return false;
    }
    for (float& value : buffer.values) {
        if (!cursor.ReadReal(value)) {
            buffer.values.clear();
            return false;
        }
    }
    position = cursor.Position();
    return true;
}

TransmissionFloatBufferReadStatus ReadTransmissionFloatBuffers(const TuningArchive& archive,
                                                               std::vector<TransmissionFloatBuffer>& buffers)
{
    buffers.clear();
    try {
        buffers.reserve(TransmissionFloatBufferSourceCount);
        u64 rpmPosition = 0;
        u64 gearPosition = 0;
        // Both chunks are located before either is read, so a missing one leaves buffers empty.
        if (!archive.FindChunk(transmission_detail::RpmWantedChunk, rpmPosition) ||
            !archive.FindChunk(transmission_detail::GearTablesChunk, gearPosition)) {
            return TransmissionFloatBufferReadStatus::ChunkUnreadable;
        }
        TransmissionFloatBuffer rpmWanted;
        if (!transmission_detail::ReadChunkIdAt(archive, rpmPosition, transmission_detail::RpmWantedChunk) ||
            !ReadFloatBuffer(archive, rpmPosition, TransmissionFloatBufferSource::RpmWanted, rpmWanted)) {
            return TransmissionFloatBufferReadStatus::ChunkUnreadable;
        }
        buffers.push_back(std::move(rpmWanted));
        if (!transmission_detail::ReadGearTablesChunk(archive, gearPosition, buffers)) {
            buffers.clear();
            return TransmissionFloatBufferReadStatus::ChunkUnreadable;
        }
    } catch (const std::bad_alloc&) {
        buffers.clear();
        return TransmissionFloatBufferReadStatus::AllocationFailure;
    }
    if (buffers.size() != TransmissionFloatBufferSourceCount) {
        buffers.clear();
        return TransmissionFloatBufferReadStatus::WrongBufferCount;
    }
    return TransmissionFloatBufferReadStatus::Read;
}

// Fills targetInputBias and rpmDelta for builder.count gears. The four stored tables must be set
// and at least that long. Divisions by a zero ratio are not tested here; they give infinite or NaN
// entries, which ApplyTransmissionFloatBuffers looks for afterwards.
bool BuildTransmissionTables(TransmissionTableBuilder& builder, float engineInputMaximum)
{
    using transmission_detail::SourceSlot;
    for (const TransmissionFloatBuffer* buffer : builder.buffers) {
        if (buffer == nullptr || buffer->values.size() < builder.count) {
            return false;
        }
    }
    const std::vector<float>& ratio = builder.buffers[SourceSlot(TransmissionFloatBufferSource::GearSpeedRatio)]->values;
    const std::vector<float>& up = builder.buffers[SourceSlot(TransmissionFloatBufferSource::UpshiftThreshold)]->values;
    const std::vector<float>& down =
        builder.buffers[SourceSlot(TransmissionFloatBufferSource::DownshiftThreshold)]->values;
    const std::vector<float>& rpm = builder.buffers[SourceSlot(TransmissionFloatBufferSource::RpmWanted)]->values;

    const std::size_t n = builder.count;
    const float x = engineInputMaximum;
    builder.targetInputBias.assign(n, 0.0f);
    builder.rpmDelta.assign(n, 0.0f);
    std::vector<float>& bias = builder.targetInputBias;
    // Each bias builds on the one of the gear below, so gears must go upwards; entries 0 and 1
    // stay 0. For ratio[1] = 100, ratio[2] = 50, up[1] = 10000, rpm[2] = 6000 and x = 1, gearRatio
    // is 0.5, term is 6000 - 5000 = 1000 and bias[2] is 1000.
    for (std::size_t g = 2; g < n; ++g) {
        const float gearRatio = ratio[g] / ratio[g - 1];
        const float term = (rpm[g] - up[g - 1] * gearRatio) * x;
        bias[g] = gearRatio * bias[g - 1] + term;
    }
    // Needs the bias of the gear above, hence a second loop once all are known. Gear 0 and the top
    // gear keep 0. Writing g + 1 < n avoids n - 1, which would wrap for an empty table.
    for (std::size_t g = 1; g + 1 < n; ++g) {
        // With x at 0 the biases are 0 as well, and 0 / 0 would put NaN in the table.
        if (x == 0.0f) {
            builder.rpmDelta[g] = 0.0f;
        } else {
            // Continuing the example with down[2] = 4000: (4000 - 1000 / 1) * 100 / 50 + 0 / 1 =
            // 6000 for gear 1.
            builder.rpmDelta[g] = (down[g + 1] - bias[g + 1] / x) * ratio[g] / ratio[g + 1] + bias[g] / x;
        }
    }
    return true;
}

// Copies the tables, so the tuning does not depend on the buffers the builder points to. A source
// without a buffer installs an empty table.
void InstallTransmissionTables(const TransmissionTableBuilder& builder, ReplayVehicleTuningDefinition& tuning)
{
    using transmission_detail::SourceSlot;
    ReplayVehicleTransmissionTuning& transmission = tuning.gearedDrive.transmission;
    const auto* ratio = builder.buffers[SourceSlot(TransmissionFloatBufferSource::GearSpeedRatio)];
    const auto* up = builder.buffers[SourceSlot(TransmissionFloatBufferSource::UpshiftThreshold)];
    const auto* down = builder.buffers[SourceSlot(TransmissionFloatBufferSource::DownshiftThreshold)];
    transmission.gearSpeedRatio = ratio != nullptr ? ratio->values : std::vector<float>();
    transmission.upshiftThreshold = up != nullptr ? up->values : std::vector<float>();
    transmission.downshiftThreshold = down != nullptr ? down->values : std::vector<float>();
    transmission.targetInputBias = builder.targetInputBias;
    transmission.rpmDelta = builder.rpmDelta;
}

// Stops at the first problem and names it in the status. The tuning is written only by the last
// step, after every check on stored and derived values has passed.
TransmissionFloatBufferApplyStatus ApplyTransmissionFloatBuffers(const std::vector<TransmissionFloatBuffer>& buffers,
                                                                 ReplayVehicleTuningDefinition& tuning)
{
    for (std::size_t i = 0; i < buffers.size(); ++i) {
        if (!transmission_detail::AllFinite(buffers[i].values)) {
            std::fprintf(stderr, "invalid tuning archive float-buffer record %zu source=%s count=%zu\n", i,
                         FloatBufferSourceName(buffers[i].source), buffers[i].values.size());
            return TransmissionFloatBufferApplyStatus::NonFiniteValue;
        }
    }

    TransmissionTableBuilder builder;
    // The builder keeps pointers into buffers, not copies. If a source occurs twice the later
    // buffer is used, and a source value beyond the slots is ignored.
    for (const TransmissionFloatBuffer& buffer : buffers) {
        const std::size_t slot = transmission_detail::SourceSlot(buffer.source);
        if (slot < builder.buffers.size()) {
            builder.buffers[slot] = &buffer;
        }
    }
    // A missing table cannot be matched against the others.
    bool countsEqual = true;
    for (const TransmissionFloatBuffer* buffer : builder.buffers) {
        // The null test must come before the sizes. If the first slot is null, countsEqual turns
        // false at once and the later rounds stop there, so front() is not dereferenced while
        // null.
        countsEqual = countsEqual && buffer != nullptr &&
                      buffer->values.size() == builder.buffers.front()->values.size();
    }
    if (!countsEqual) {
        std::fprintf(stderr, "M6 archive float-buffer counts differ\n");
        return TransmissionFloatBufferApplyStatus::CountsDiffer;
    }
    builder.count = builder.buffers.front()->values.size();

    try {
        if (!BuildTransmissionTables(builder, tuning.gearedDrive.input.engineInputMaximum)) {
            return TransmissionFloatBufferApplyStatus::CountsDiffer;
        }
        // Finite inputs can still give a non-finite result, through a zero ratio or overflow, so
        // the derived tables get their own check before anything is installed.
        for (std::size_t g = 0; g < builder.count; ++g) {
            if (!std::isfinite(builder.targetInputBias[g]) || !std::isfinite(builder.rpmDelta[g])) {
                std::fprintf(stderr, "invalid tuning archive transmission table gear=%zu count=%zu\n", g,
                             builder.count);
                return TransmissionFloatBufferApplyStatus::NonFiniteDerivedValue;
            }
        }
        InstallTransmissionTables(builder, tuning);
    } catch (const std::bad_alloc&) {
        return TransmissionFloatBufferApplyStatus::AllocationFailure;
    }
    return TransmissionFloatBufferApplyStatus::Applied;
}

}  // namespace DodoFormat
