/*
 * Builds a complete vehicle tuning from the bytes of a tuning-set file. LoadVehicleTuningArchive
 * opens the archive, reads the scalar chunks, the transmission buffers and the curves into
 * separate lists, and only then applies them to one definition in that same order. Any step that
 * does not report success makes the result nullopt, so a caller never receives a partly filled
 * tuning.
 */
#include "format/assets/vehicle_assets/VehicleTuningAssembly.h"

#include "format/assets/vehicle_assets/CarTuningChunkTable.h"
#include "format/assets/vehicle_assets/TransmissionFloatBuffers.h"
#include "format/assets/vehicle_assets/TuningArchive.h"
#include "format/assets/vehicle_assets/TuningCurveRecords.h"

#include <cmath>
#include <cstdio>
#include <new>

namespace DodoFormat {

// All reals are tested before any is applied, so a NaN or infinity in a chunk keeps that chunk
// from changing working at all.
TuningScalarApplyStatus ApplyTuningScalarChunk(ReplayVehicleTuningDefinition& working, const TuningChunkValues& values)
{
    for (std::size_t i = 0; i < values.reals.size(); ++i) {
        if (!std::isfinite(values.reals[i])) {
            std::fprintf(stderr, "tuning archive chunk 0x%08x nonfinite real[%u]\n", values.chunkId,
                         static_cast<unsigned>(i));
            return TuningScalarApplyStatus::NonFiniteReal;
        }
    }
    const CarTuningChunkRow* row = FindCarTuningChunkRow(values.chunkId);
    // A chunk without a row or an apply function sets no scalars and counts as applied, so it does
    // not stop the load.
    if (row == nullptr || row->apply == nullptr) {
        return TuningScalarApplyStatus::Applied;
    }
    TuningChunkValueReader reader(values);
    row->apply(working, reader);
    // Asked for after apply has run, since apply itself returns no result and takes its values
    // through the reader.
    return reader.Status();
}

TuningScalarApplyStatus ApplyTuningScalarChunks(const std::vector<TuningChunkValues>& list,
                                                ReplayVehicleTuningDefinition& tuning)
{
    // Chunks are applied in list order onto a default definition, so what no chunk sets keeps its
    // default. The caller's tuning is replaced only after the last chunk succeeds.
    ReplayVehicleTuningDefinition working = MakeDefaultVehicleTuningDefinition();
    for (const TuningChunkValues& values : list) {
        const TuningScalarApplyStatus status = ApplyTuningScalarChunk(working, values);
        if (status != TuningScalarApplyStatus::Applied) {
            return status;
        }
    }
    tuning = std::move(working);
    return TuningScalarApplyStatus::Applied;
}

std::optional<ReplayVehicleTuningDefinition> LoadVehicleTuningArchive(const std::vector<u8>& bytes)
{
    if (bytes.empty()) {
        return std::nullopt;
    }
    try {
        TuningArchive archive;
        if (OpenTuningArchive(archive, bytes) != TuningArchiveOpenStatus::Opened) {
            return std::nullopt;
        }
        std::vector<TuningChunkValues> chunks;
        if (DecodeTuningChunkValues(archive, chunks) != TuningChunkDecodeStatus::Decoded) {
            return std::nullopt;
        }
        std::vector<TransmissionFloatBuffer> buffers;
        if (ReadTransmissionFloatBuffers(archive, buffers) != TransmissionFloatBufferReadStatus::Read) {
            return std::nullopt;
        }
        std::vector<TuningCurveRecord> curves;
        if (ReadTuningCurveRecords(archive, curves) != TuningCurveReadStatus::Read) {
            return std::nullopt;
        }
        ReplayVehicleTuningDefinition tuning;
        // The scalars must go first: that call replaces the whole definition and would discard
        // gear tables or curves already installed. The transmission step also needs the engine
        // input maximum from the tuning. The || chain stops at the first failure.
        if (ApplyTuningScalarChunks(chunks, tuning) != TuningScalarApplyStatus::Applied ||
            ApplyTransmissionFloatBuffers(buffers, tuning) != TransmissionFloatBufferApplyStatus::Applied ||
            ApplyTuningCurves(curves, tuning) != TuningCurveApplyStatus::Applied) {
            return std::nullopt;
        }
        return tuning;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace DodoFormat
