/*
 * Turns an editable description of car tunings into the bytes of a tuning-set file. A
 * CarTuningSpec is filled with chunks by Add or Complete, which give default values, and is then
 * changed through the setters, which find their target by chunk id, field kind and ordinal.
 * BuildTuningSetFile writes the file head and lets AppendTo write each spec in list order. Counts
 * and order are written as the spec and options give them, so a test can also produce a malformed
 * file.
 */
#include "support/vehicle/TuningSetWriter.h"

#include "format/assets/vehicle_assets/CarTuningChunkSchema.h"

#include <algorithm>
#include <bit>
#include <stdexcept>
#include <string>

using namespace DodoFormat;

namespace vehicletest {

// The low byte of the id is the whole part and the index adds 64ths: real 1 of chunk 0x0A029036 is
// 54 + 2/64 = 54.03125. Values of different chunks can't meet while the index stays below 64.
float DefaultReal(u32 chunkId, u32 realIndex)
{
    return static_cast<float>(chunkId & 0xFFu) + static_cast<float>(realIndex + 1) / 64.0f;
}

// The second key's value is the low byte of the id: curve 0 of chunk 0x0A02902B runs from 0 at
// position 0 to 43 at position 10.
CurveNodeSpec DefaultCurve(u32 chunkId, u32 ordinal)
{
    return CurveNodeSpec{{0.0f, 10.0f}, {static_cast<float>(ordinal), static_cast<float>(chunkId & 0xFFu)}, 0};
}

std::vector<float> DefaultGearSpeedRatio() { return {0.0f, 1.0f, 1.5f, 2.25f, 3.0f, 4.0f}; }
std::vector<float> DefaultUpshiftThreshold() { return {0.0f, 0.75f, 0.8f, 0.85f, 0.9f, 1.0f}; }
// From index 1 on, each threshold lies below the upshift threshold of the same index, for example
// 0.25 against 0.75.
std::vector<float> DefaultDownshiftThreshold() { return {0.0f, 0.25f, 0.3f, 0.35f, 0.4f, 0.5f}; }
std::vector<float> DefaultRpmWanted() { return {0.0f, 0.5f, 0.55f, 0.6f, 0.65f, 0.7f}; }

CarTuningSpec CarTuningSpec::Complete()
{
    CarTuningSpec spec;
    for (u32 low = 0; low <= 0x66; ++low) {
        const u32 id = 0x0A029000u + low;
        // Ids without a schema row are passed over here, because Add would throw for them.
        if (FindCarTuningChunkSchema(id) != nullptr) {
            spec.Add(id);
        }
    }
    return spec;
}

TuningChunkSpec& CarTuningSpec::Add(u32 chunkId)
{
    const CarTuningChunkSchema* schema = FindCarTuningChunkSchema(chunkId);
    if (schema == nullptr) {
        throw std::invalid_argument("no schema row for this chunk");
    }
    std::string kinds;
    for (u32 i = 0; i < schema->fieldCount; ++i) {
        // Each kind becomes one digit, so this form works only for kinds 0 to 9. The other
        // overload turns the digits back and does the rest.
        kinds.push_back(static_cast<char>('0' + schema->kinds[i]));
    }
    return Add(chunkId, kinds);
}

// Reals, curves and arrays are counted separately, so the defaults use the same ordinals as the
// setters. The returned reference points into the chunks vector and may dangle after the next Add,
// Remove or MoveToEnd.
TuningChunkSpec& CarTuningSpec::Add(u32 chunkId, std::string_view kinds)
{
    TuningChunkSpec chunk;
    chunk.id = chunkId;
    u32 reals = 0;
    u32 curves = 0;
    u32 arrays = 0;
    for (const char digit : kinds) {
        TuningFieldSpec field;
        field.kind = static_cast<u8>(digit - '0');
        switch (field.kind) {
        case 0:
            field.word = std::bit_cast<u32>(DefaultReal(chunkId, reals++));
            break;
        case 3:
            field.curve = DefaultCurve(chunkId, curves++);
            break;
        case 4:
            // Only these two chunks get default array contents. An array in another chunk stays
            // empty and is written as a count of 0.
            if (chunkId == 0x0A029057u) {
                field.array = DefaultRpmWanted();
            } else if (chunkId == 0x0A02905Du) {
                field.array = arrays == 0   ? DefaultGearSpeedRatio()
                              : arrays == 1 ? DefaultUpshiftThreshold()
                                            : DefaultDownshiftThreshold();
            }
            ++arrays;
            break;
        default:
            // The remaining kinds keep their word of 0.
            break;
        }
        chunk.fields.push_back(std::move(field));
    }
    chunks.push_back(std::move(chunk));
    return chunks.back();
}

void CarTuningSpec::Remove(u32 chunkId)
{
    // Removes every chunk with this id, not just the first, and does nothing when there is none.
    chunks.erase(std::remove_if(chunks.begin(), chunks.end(),
                                [chunkId](const TuningChunkSpec& chunk) { return chunk.id == chunkId; }),
                 chunks.end());
}

void CarTuningSpec::MoveToEnd(u32 chunkId)
{
    // The copy is taken before the erase destroys the original. Find also throws for an unknown
    // id, so the iterator below is valid when it is erased.
    TuningChunkSpec moved = Find(chunkId);
    const auto it = std::find_if(chunks.begin(), chunks.end(),
                                 [chunkId](const TuningChunkSpec& chunk) { return chunk.id == chunkId; });
    chunks.erase(it);
    chunks.push_back(std::move(moved));
}

TuningChunkSpec& CarTuningSpec::Find(u32 chunkId)
{
    for (TuningChunkSpec& chunk : chunks) {
        if (chunk.id == chunkId) {
            return chunk;
        }
    }
    throw std::invalid_argument("no such chunk in the tuning");
}

TuningFieldSpec& CarTuningSpec::Field(u32 chunkId, u8 kind, u32 ordinal)
{
    u32 seen = 0;
    for (TuningFieldSpec& field : Find(chunkId).fields) {
        // Asking for kind 1 also matches kind 2, so both share one numbering. With the kinds
        // "0120", natural 1 is the third field and real 1 the last.
        const bool natural = kind == 1 && (field.kind == 1 || field.kind == 2);
        if (field.kind == kind || natural) {
            if (seen == ordinal) {
                return field;
            }
            ++seen;
        }
    }
    throw std::invalid_argument("no such field in the chunk");
}

void CarTuningSpec::SetReal(u32 chunkId, u32 realIndex, float value)
{
    Field(chunkId, 0, realIndex).word = std::bit_cast<u32>(value);
}

// The bits go in without passing through a float, which lets a test store an exact pattern such as
// a particular NaN.
void CarTuningSpec::SetRealBits(u32 chunkId, u32 realIndex, u32 bits) { Field(chunkId, 0, realIndex).word = bits; }

void CarTuningSpec::SetNatural(u32 chunkId, u32 naturalIndex, u32 value)
{
    Field(chunkId, 1, naturalIndex).word = value;
}

void CarTuningSpec::SetCurve(u32 chunkId, u32 curveOrdinal, std::optional<CurveNodeSpec> curve)
{
    // An empty optional makes the curve absent, which WriteCurveNode writes as a single marker
    // word.
    Field(chunkId, 3, curveOrdinal).curve = std::move(curve);
}

void CarTuningSpec::SetArray(u32 chunkId, u32 arrayOrdinal, std::vector<float> values)
{
    Field(chunkId, 4, arrayOrdinal).array = std::move(values);
}

void WriteCurveNode(gbxtest::ChunkWriter& out, const std::optional<CurveNodeSpec>& curve)
{
    if (!curve.has_value()) {
        out.U32(0xFFFFFFFFu);
        return;
    }
    out.U32(1).U32(0x0501A000u);
    // Positions and values each write their own count, so lists of unequal length are written as
    // they are.
    out.U32(0x05002001u).U32(static_cast<u32>(curve->positions.size()));
    for (const float position : curve->positions) {
        out.Real(position);
    }
    out.U32(0x05002003u).U32(0);
    out.U32(0x0501A001u).U32(static_cast<u32>(curve->values.size()));
    for (const float value : curve->values) {
        out.Real(value);
    }
    out.U32(curve->interpolation);
    out.End();
}

void CarTuningSpec::AppendTo(gbxtest::ChunkWriter& out) const
{
    out.Bytes(prefix);
    for (const TuningChunkSpec& chunk : chunks) {
        out.U32(chunk.id);
        // No kind or size precedes a field. A reader has to know the layout from the chunk id, so
        // a field too many or too few shifts everything after it.
        for (const TuningFieldSpec& field : chunk.fields) {
            if (field.kind == 3) {
                WriteCurveNode(out, field.curve);
            } else if (field.kind == 4) {
                out.U32(static_cast<u32>(field.array.size()));
                for (const float value : field.array) {
                    out.Real(value);
                }
            } else {
                out.U32(field.word);
            }
        }
    }
    if (writeEndMarker) {
        out.End();
    }
}

std::vector<u8> BuildTuningSetFile(const std::vector<CarTuningSpec>& tunings, u32 activeIndex,
                                   const TuningSetFileOptions& options)
{
    gbxtest::ChunkWriter out;
    out.Bytes("GBX", 3).U16(6).Bytes("BUCR", 4).U32(0x0A030000u);
    out.U32(static_cast<u32>(options.userData.size())).Bytes(options.userData);
    out.U32(1).U32(options.externalCount);
    // The declared count can differ from the tunings that follow: 3 can be declared with only one
    // written.
    out.U32(0x0A030000u).U32(10).U32(options.declaredCount.value_or(static_cast<u32>(tunings.size())));
    for (const CarTuningSpec& tuning : tunings) {
        tuning.AppendTo(out);
    }
    // The index is not checked against the number of tunings.
    out.U32(activeIndex).End();
    return out.Data();
}

}  // namespace vehicletest
