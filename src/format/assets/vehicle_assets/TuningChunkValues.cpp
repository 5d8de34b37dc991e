/*
 * Turns the active tuning's chunk list into TuningChunkValues entries. DecodeTuningChunkValues
 * starts at activeBegin and calls DecodeTuningChunk repeatedly, each call continuing at the
 * position the last one left, until the end marker has been stored. The schema found for a chunk
 * id gives the kinds of its fields in order, which is the only way to know where the chunk ends.
 * Curves, arrays and plain words are stepped over here without being kept.
 */
#include "format/assets/vehicle_assets/TuningChunkValues.h"

#include "format/assets/vehicle_assets/CarTuningChunkSchema.h"

#include <new>

namespace DodoFormat {

// Position changes only on success. On failure, values may hold the fields read so far. The end
// marker decodes as a chunk with an id and no values.
bool DecodeTuningChunk(const TuningArchive& archive, u64& position, TuningChunkValues& values)
{
    TuningArchiveCursor cursor(archive, position);
    values.reals.clear();
    values.naturals.clear();
    if (!cursor.ReadNat(values.chunkId)) {
        return false;
    }
    if (values.chunkId != TuningArchive::EndMarker) {
        const CarTuningChunkSchema* schema = FindCarTuningChunkSchema(values.chunkId);
        // Chunks carry no length, so one without a schema cannot be skipped and the decode has to
        // stop.
        if (schema == nullptr) {
            return false;
        }
        for (u32 field = 0; field < schema->fieldCount; ++field) {
            switch (static_cast<CarTuningFieldKind>(schema->kinds[field])) {
            case CarTuningFieldKind::Real: {
                float real = 0.0f;
                // The limit is tested before the read and matches the capacity reserved by
                // DecodeTuningChunkValues, so push_back does not reallocate there.
                if (values.reals.size() >= TuningChunkValues::MaxReals || !cursor.ReadReal(real)) {
                    return false;
                }
                values.reals.push_back(real);
                break;
            }
            case CarTuningFieldKind::Natural:
            case CarTuningFieldKind::NaturalFlag: {
                u32 natural = 0;
                if (values.naturals.size() >= TuningChunkValues::MaxNaturals || !cursor.ReadNat(natural)) {
                    return false;
                }
                values.naturals.push_back(natural);
                break;
            }
            case CarTuningFieldKind::CurveNode:
                if (!cursor.SkipEmbeddedNode()) {
                    return false;
                }
                break;
            case CarTuningFieldKind::NatArray:
                if (!cursor.SkipNatArray(TuningArchive::MaxArrayCount)) {
                    return false;
                }
                break;
            case CarTuningFieldKind::Word:
                if (!cursor.SkipNat()) {
                    return false;
                }
                break;
            default:
                return false;
            }
        }
    }
    position = cursor.Position();
    return true;
}

TuningChunkDecodeStatus DecodeTuningChunkValues(const TuningArchive& archive, std::vector<TuningChunkValues>& list)
{
    list.clear();
    try {
        list.reserve(MaxTuningChunkEntries);
        list.push_back(TuningChunkValues{TuningChunkListHeadId, {}, {}});
        u64 position = archive.activeBegin;
        // The range is tested only between chunks; reads inside a chunk are bounded by the whole
        // file. The size limit counts the head entry, so 127 chunks without an end marker fill the
        // list and end in NoEndMarker.
        while (position < archive.activeEnd && list.size() < MaxTuningChunkEntries) {
            TuningChunkValues values;
            values.reals.reserve(TuningChunkValues::MaxReals);
            values.naturals.reserve(TuningChunkValues::MaxNaturals);
            if (!DecodeTuningChunk(archive, position, values)) {
                list.clear();
                return TuningChunkDecodeStatus::ChunkFailed;
            }
            // Taken before the move, and the marker is stored as well, so a complete list has the
            // head entry first and the end marker last.
            const bool ended = values.chunkId == TuningArchive::EndMarker;
            list.push_back(std::move(values));
            if (ended) {
                return TuningChunkDecodeStatus::Decoded;
            }
        }
    } catch (const std::bad_alloc&) {
        list.clear();
        return TuningChunkDecodeStatus::AllocationFailure;
    }
    list.clear();
    return TuningChunkDecodeStatus::NoEndMarker;
}

}  // namespace DodoFormat
