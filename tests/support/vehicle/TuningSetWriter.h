#pragma once

#include "engine/core/Types.h"
#include "support/gbx/ChunkWriter.h"

#include <optional>
#include <string_view>
#include <vector>

namespace vehicletest {

// An inline curve node; an interpolation word of 1 means constant.
struct CurveNodeSpec {
    std::vector<float> positions;
    std::vector<float> values;
    u32 interpolation = 0;
};

// One field of a car tuning chunk. kind 0: real (word holds its bits), 1, 2:
// natural, 3: curve (none writes 0xFFFFFFFF), 4: counted array, 5: word.
struct TuningFieldSpec {
    u8 kind = 0;
    u32 word = 0;
    std::optional<CurveNodeSpec> curve;
    std::vector<float> array;
};

struct TuningChunkSpec {
    u32 id = 0;
    std::vector<TuningFieldSpec> fields;
};

// The value the writer gives real[index] of a chunk by default: distinct per
// chunk and index, exact in binary32 and never equal to a chunk id.
float DefaultReal(u32 chunkId, u32 realIndex);
// The curve of a chunk's curve field by default: two keys naming the chunk and ordinal.
CurveNodeSpec DefaultCurve(u32 chunkId, u32 ordinal);

// The default per-gear tables (six gears) of a complete tuning.
std::vector<float> DefaultGearSpeedRatio();
std::vector<float> DefaultUpshiftThreshold();
std::vector<float> DefaultDownshiftThreshold();
std::vector<float> DefaultRpmWanted();

// The chunk list of one car tuning, written field by field.
class CarTuningSpec {
public:
    // Every chunk the tuning readers know, in id order, with default values:
    // all curves present (0x0A029061 included), six gears.
    static CarTuningSpec Complete();

    // Appends a chunk laid out by the library's schema row (or by kinds, a
    // string of field-kind digits, for chunks without one).
    TuningChunkSpec& Add(u32 chunkId);
    TuningChunkSpec& Add(u32 chunkId, std::string_view kinds);
    void Remove(u32 chunkId);
    // Moves the first chunk with that id to the end of the list.
    void MoveToEnd(u32 chunkId);
    TuningChunkSpec& Find(u32 chunkId);

    // Overrides of the first chunk with that id; indexes count fields of that
    // kind only (reals, naturals, curves, arrays).
    void SetReal(u32 chunkId, u32 realIndex, float value);
    void SetRealBits(u32 chunkId, u32 realIndex, u32 bits);
    void SetNatural(u32 chunkId, u32 naturalIndex, u32 value);
    void SetCurve(u32 chunkId, u32 curveOrdinal, std::optional<CurveNodeSpec> curve);
    void SetArray(u32 chunkId, u32 arrayOrdinal, std::vector<float> values);

    std::vector<TuningChunkSpec> chunks;
    // Bytes before the chunk list; not interpreted by the reader.
    std::vector<u8> prefix = {0x01, 0x00, 0x00, 0x00, 0x00, 0x90, 0x02, 0x0A};
    bool writeEndMarker = true;

    void AppendTo(gbxtest::ChunkWriter& out) const;

private:
    TuningFieldSpec& Field(u32 chunkId, u8 kind, u32 ordinal);
};

void WriteCurveNode(gbxtest::ChunkWriter& out, const std::optional<CurveNodeSpec>& curve);

struct TuningSetFileOptions {
    // The tuning count written in the body header; by default the number of tunings.
    std::optional<u32> declaredCount;
    std::vector<u8> userData = {0, 0, 0, 0};
    u32 externalCount = 0;
};

// A whole tuning-set file around the tunings.
std::vector<u8> BuildTuningSetFile(const std::vector<CarTuningSpec>& tunings, u32 activeIndex,
                                   const TuningSetFileOptions& options = {});
inline std::vector<u8> BuildTuningSetFile(const CarTuningSpec& tuning)
{
    return BuildTuningSetFile(std::vector<CarTuningSpec>{tuning}, 0);
}

}  // namespace vehicletest
