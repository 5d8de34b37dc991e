/*
 * Reads the key curves of the active tuning and places them in the tuning's curve slots.
 * ReadTuningCurveRecords walks the chunk list from activeBegin. ReadTuningArchiveChunk follows
 * each chunk's schema, ReadTuningCurveReference handles a curve field, and ReadTuningCurveNode
 * reads the node body into a record. ApplyTuningCurves later looks records up by chunk id and
 * ordinal, the pair that links both halves, so the ordinals must be counted exactly as the
 * CurveSources table expects.
 */
#include "format/assets/vehicle_assets/TuningCurveRecords.h"

#include "format/archive/NodeReference.h"
#include "format/archive/ids/FunctionIds.h"
#include "format/archive/ids/SceneIds.h"
#include "format/assets/vehicle_assets/CarTuningChunkSchema.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <new>
#include <optional>

namespace DodoFormat {

namespace tuning_curve_detail {

using SceneIds::CarTuning::Chunk;

constexpr u32 NoNode = NoneNodeIndex;
constexpr u32 PositionsChunk = FunctionIds::Func::PositionsChunk;
constexpr u32 UnusedChunk = FunctionIds::Func::NameChunk;
constexpr u32 ValuesChunk = FunctionIds::Curve::ValuesChunk;
// The one interpolation word that selects constant interpolation. Every other value is applied as
// linear.
constexpr u32 ConstantInterpolationWord = 1;

using CurveSlot = ReplayVehicleTuningCurveSlot;

// Ties a curve field to its slot. One chunk can feed several slots, told apart by ordinal: chunk
// 0x46 supplies the horizontal impulse at 0, the water friction at 1 and the vertical impulse at
// 2. A missing source that is not required leaves its slot empty.
struct CurveSource {
    u32 chunkId;
    u32 ordinal;
    CurveSlot slot;
    bool required;
};

// In the order the slots are filled.
const std::array<CurveSource, 23> CurveSources = {{
    {Chunk(0x24), 0, &ReplayVehicleTuningCurves::slipResponseAccelFromSpeed, true},
    {Chunk(0x2A), 0, &ReplayVehicleTuningCurves::lateralContactSlowDownFromSpeed, true},
    {Chunk(0x2B), 0, &ReplayVehicleTuningCurves::steerSlowDownFromSpeed, true},
    {Chunk(0x30), 0, &ReplayVehicleTuningCurves::steeringDriveTorqueFromSpeed, true},
    {Chunk(0x28), 0, &ReplayVehicleTuningCurves::maxSideFrictionFromSpeed, true},
    {Chunk(0x29), 0, &ReplayVehicleTuningCurves::rolloverLateralFromSpeed, true},
    {Chunk(0x2C), 0, &ReplayVehicleTuningCurves::rolloverLateralCoefficientFromAngle, true},
    {Chunk(0x36), 0, &ReplayVehicleTuningCurves::radiusSteeringRadiusFromSpeed, true},
    {Chunk(0x38), 0, &ReplayVehicleTuningCurves::radiusSteeringMaxFrictionFromSpeed, true},
    {Chunk(0x3D), 0, &ReplayVehicleTuningCurves::slipResponseSlippingAccelFromSpeed, true},
    {Chunk(0x46), 2, &ReplayVehicleTuningCurves::splashVerticalImpulse, true},
    {Chunk(0x46), 0, &ReplayVehicleTuningCurves::splashHorizontalImpulse, true},
    {Chunk(0x46), 1, &ReplayVehicleTuningCurves::waterFrictionFromSpeed, true},
    {Chunk(0x49), 0, &ReplayVehicleTuningCurves::suspensionDamperAbsorbModulation, true},
    {Chunk(0x5D), 0, &ReplayVehicleTuningCurves::reverseGearAccelFromSpeed, true},
    {Chunk(0x52), 0, &ReplayVehicleTuningCurves::burnoutRolloverLateralFromSpeedRatio, true},
    {Chunk(0x4F), 0, &ReplayVehicleTuningCurves::burnoutRadiusFromSpeed, true},
    {Chunk(0x5D), 1, &ReplayVehicleTuningCurves::burnoutLateralSpeedFromRadius, true},
    {Chunk(0x5D), 3, &ReplayVehicleTuningCurves::donutRolloverFromSpeed, true},
    {Chunk(0x5D), 2, &ReplayVehicleTuningCurves::burnoutRolloverFromSpeed, true},
    {Chunk(0x5E), 0, &ReplayVehicleTuningCurves::airControlZScale, true},
    {Chunk(0x61), 0, &ReplayVehicleTuningCurves::wheelVisualSteerAngleFromSpeed, false},
    {Chunk(0x5B), 0, &ReplayVehicleTuningCurves::surfaceFeedback, true},
}};

// Run before the slots are filled and again when filling fails, so that neither old curves nor a
// partial set remain in them.
void ResetCurveSlots(ReplayVehicleTuningCurves& curves)
{
    for (const CurveSlot slot : ReplayVehicleTuningCurveSlots) {
        (curves.*slot).reset();
    }
}

// The first key is fixed at (0, 0). LinearRamp(0.1f, 0.3f) rises to 0.1 at 30 and 0.3 at 100, so
// linear interpolation at 65, halfway between those keys, gives 0.2.
ReplayTuningCurveDefinition LinearRamp(float atThirty, float atHundred)
{
    ReplayTuningCurveDefinition curve;
    curve.interpolation = ReplayTuningCurveInterpolation::Linear;
    curve.keys = {{0.0f, 0.0f}, {30.0f, atThirty}, {100.0f, atHundred}};
    return curve;
}

// A record without keys passes, as there is nothing in it to reject.
bool RecordIsFinite(const TuningCurveRecord& record)
{
    for (const ReplayTuningCurveKey& key : record.keys) {
        if (!std::isfinite(key.position) || !std::isfinite(key.value)) {
            return false;
        }
    }
    return true;
}

}  // namespace tuning_curve_detail

// The node's chunks may come in any order, and a repeated one replaces the earlier data because
// ReadRealArray clears its target first. On failure the cursor may stand inside the node, so the
// caller has to give up on the chunk.
bool ReadTuningCurveNode(TuningArchiveCursor& cursor, TuningCurveRecord& record)
{
    std::vector<float> positions;
    std::vector<float> values;
    bool hasPositions = false;
    bool hasValues = false;
    for (;;) {
        u32 chunkId = 0;
        if (!cursor.ReadNat(chunkId)) {
            return false;
        }
        if (chunkId == TuningArchive::EndMarker) {
            break;
        }
        switch (chunkId) {
        case tuning_curve_detail::PositionsChunk:
            if (!cursor.ReadRealArray(positions, TuningArchive::MaxArrayCount)) {
                return false;
            }
            hasPositions = true;
            break;
        case tuning_curve_detail::UnusedChunk:
            if (!cursor.SkipNat()) {
                return false;
            }
            break;
        case tuning_curve_detail::ValuesChunk:
            // The interpolation word is stored raw and is only interpreted in ApplyTuningCurves.
            if (!cursor.ReadRealArray(values, TuningArchive::MaxArrayCount) || !cursor.ReadNat(record.interpolation)) {
                return false;
            }
            hasValues = true;
            break;
        default:
            return false;
        }
    }
    // Both arrays must have been present, even if empty, and must pair up one to one. Positions
    // {0, 100} with values {1, 0.5} become the keys (0, 1) and (100, 0.5).
    if (!hasPositions || !hasValues || positions.size() != values.size()) {
        return false;
    }
    record.keys.resize(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        record.keys[i] = ReplayTuningCurveKey{positions[i], values[i]};
    }
    return true;
}

bool ReadTuningCurveReference(TuningArchiveCursor& cursor, u32 chunkId, u32 ordinal,
                              std::vector<TuningCurveRecord>& records)
{
    u32 reference = 0;
    if (!cursor.ReadNat(reference)) {
        return false;
    }
    // An absent curve is a success that adds no record. The caller still counts its ordinal.
    if (reference == tuning_curve_detail::NoNode) {
        return true;
    }
    u32 classId = 0;
    // The record limit is tested before the node is read. It equals the capacity reserved in
    // ReadTuningCurveRecords, so the push_back below stays within it.
    if (!cursor.ReadNat(classId) || classId != TuningArchive::CurveClassId ||
        records.size() >= MaxTuningCurveRecords) {
        return false;
    }
    TuningCurveRecord record;
    record.chunkId = chunkId;
    record.ordinal = ordinal;
    if (!ReadTuningCurveNode(cursor, record)) {
        return false;
    }
    records.push_back(std::move(record));
    return true;
}

// Position moves only when the whole chunk was read, but records added before a failure stay in
// the list. ReadTuningCurveRecords clears it in that case.
bool ReadTuningArchiveChunk(const TuningArchive& archive, u64& position, std::vector<TuningCurveRecord>& records,
                            bool& ended)
{
    ended = false;
    TuningArchiveCursor cursor(archive, position);
    u32 chunkId = 0;
    if (!cursor.ReadNat(chunkId)) {
        return false;
    }
    if (chunkId == TuningArchive::EndMarker) {
        ended = true;
        position = cursor.Position();
        return true;
    }
    const CarTuningChunkSchema* schema = FindCarTuningChunkSchema(chunkId);
    if (schema == nullptr) {
        return false;
    }
    u32 ordinal = 0;
    for (u32 field = 0; field < schema->fieldCount; ++field) {
        // Starts as false so that a field kind the switch does not handle fails the chunk.
        bool ok = false;
        switch (static_cast<CarTuningFieldKind>(schema->kinds[field])) {
        case CarTuningFieldKind::Real:
        case CarTuningFieldKind::Natural:
        case CarTuningFieldKind::NaturalFlag:
        case CarTuningFieldKind::Word:
            // Each of these kinds takes one 4-byte word. The values are not needed here, as
            // DecodeTuningChunk collects the reals and naturals.
            ok = cursor.SkipNat();
            break;
        case CarTuningFieldKind::NatArray:
            ok = cursor.SkipNatArray(TuningArchive::MaxArrayCount);
            break;
        case CarTuningFieldKind::CurveNode:
            ok = ReadTuningCurveReference(cursor, chunkId, ordinal, records);
            // Counted for absent curves too. If the first curve of a chunk is missing, the second
            // still has ordinal 1 and reaches its own slot.
            ++ordinal;
            break;
        default:
            break;
        }
        if (!ok) {
            return false;
        }
    }
    position = cursor.Position();
    return true;
}

TuningCurveReadStatus ReadTuningCurveRecords(const TuningArchive& archive, std::vector<TuningCurveRecord>& records)
{
    records.clear();
    try {
        records.reserve(MaxTuningCurveRecords);
        u64 position = archive.activeBegin;
        // Only the end marker leads to Read. Reaching activeEnd without one falls through to
        // NoEndMarker, and the records gathered so far are dropped.
        while (position < archive.activeEnd) {
            bool ended = false;
            if (!ReadTuningArchiveChunk(archive, position, records, ended)) {
                records.clear();
                return TuningCurveReadStatus::ChunkFailed;
            }
            if (ended) {
                return TuningCurveReadStatus::Read;
            }
        }
    } catch (const std::bad_alloc&) {
        // Covers the reserve here and the key arrays allocated in ReadTuningCurveNode, which does
        // not catch the exception itself.
        records.clear();
        return TuningCurveReadStatus::AllocationFailure;
    }
    records.clear();
    return TuningCurveReadStatus::NoEndMarker;
}

TuningCurveApplyStatus ApplyTuningCurves(const std::vector<TuningCurveRecord>& records,
                                         ReplayVehicleTuningDefinition& tuning)
{
    // All records are checked before the tuning is touched, so a bad key leaves its current curves
    // as they were. Records that match no entry of CurveSources are checked as well.
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TuningCurveRecord& record = records[i];
        if (!tuning_curve_detail::RecordIsFinite(record)) {
            std::fprintf(stderr, "invalid tuning archive curve record %zu chunk=0x%08x nod=%u count=%zu\n", i,
                         record.chunkId, record.ordinal, record.keys.size());
            return TuningCurveApplyStatus::NonFiniteKey;
        }
    }

    ReplayVehicleTuningCurves& curves = tuning.curves;
    tuning_curve_detail::ResetCurveSlots(curves);
    try {
        for (const tuning_curve_detail::CurveSource& source : tuning_curve_detail::CurveSources) {
            const TuningCurveRecord* match = nullptr;
            // The first record with the same chunk id and ordinal wins; later duplicates are
            // ignored.
            for (const TuningCurveRecord& record : records) {
                if (record.chunkId == source.chunkId && record.ordinal == source.ordinal) {
                    match = &record;
                    break;
                }
            }
            // A missing required curve empties the slots again, including those already filled in
            // this call. A missing optional one keeps the empty state set by the reset above.
            if (match == nullptr) {
                if (source.required) {
                    tuning_curve_detail::ResetCurveSlots(curves);
                    return TuningCurveApplyStatus::RequiredCurveMissing;
                }
                continue;
            }
            ReplayTuningCurveDefinition curve;
            curve.interpolation = match->interpolation == tuning_curve_detail::ConstantInterpolationWord
                                      ? ReplayTuningCurveInterpolation::Constant
                                      : ReplayTuningCurveInterpolation::Linear;
            // Copied, not moved, because the records belong to the caller and are const.
            curve.keys = match->keys;
            curves.*source.slot = std::move(curve);
        }
        // These three slots do not depend on the file. They are filled after the reset, which
        // would otherwise clear them.
        curves.vehicleFeedbackRamp1 = tuning_curve_detail::LinearRamp(0.1f, 0.3f);
        curves.vehicleFeedbackRamp0 = tuning_curve_detail::LinearRamp(0.01f, 0.05f);
        curves.vehicleDefault30To100 = tuning_curve_detail::LinearRamp(0.0f, 1.0f);
    } catch (const std::bad_alloc&) {
        tuning_curve_detail::ResetCurveSlots(curves);
        return TuningCurveApplyStatus::AllocationFailure;
    }
    return TuningCurveApplyStatus::Applied;
}

}  // namespace DodoFormat
