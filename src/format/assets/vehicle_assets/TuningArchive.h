#pragma once

#include "engine/core/Types.h"
#include "format/archive/ByteCursor.h"
#include "format/archive/GbxChunkMarkers.h"
#include "format/archive/ids/FunctionIds.h"
#include "format/archive/ids/SceneIds.h"

#include <vector>

namespace DodoFormat {

// An opened tuning-set file: an owned copy of its bytes and the byte range of
// the active car tuning's chunk list. Every read is bounded by the whole file.
struct TuningArchive {
    static constexpr u32 ClassId = SceneIds::TuningSet::ClassId;
    static constexpr u32 CarTuningClassId = SceneIds::CarTuning::ClassId;
    static constexpr u32 CurveClassId = FunctionIds::Curve::ClassId;
    static constexpr u32 EndMarker = GbxChunkMarkers::End;
    static constexpr u32 MaxTuningCount = 256;
    static constexpr u32 MaxArrayCount = 4096;

    std::vector<u8> bytes;
    u64 bodyStart = 0;
    u64 activeBegin = 0;
    u64 activeEnd = 0;
    u32 activeIndex = 0;
    u32 tuningCount = 0;

    // The first byte position of the active range whose four bytes equal the
    // id. It does not follow chunk boundaries: the first match wins.
    bool FindChunk(u32 chunkId, u64& position) const;
};

enum class TuningArchiveOpenStatus : u8 {
    Opened,
    EmptyInput,
    NotTuningSet,
    BadBodyHeader,
    NoEndMarker,
    ActiveIndexOutOfRange,
    TuningCountMismatch,
    AllocationFailure,
};

TuningArchiveOpenStatus OpenTuningArchive(TuningArchive& archive, const std::vector<u8>& bytes);

// A read position over an opened archive, bounded by the whole file. A
// failed read moves nothing; callers stop at the first failure.
class TuningArchiveCursor : public ByteCursor {
public:
    TuningArchiveCursor(const TuningArchive& archive, u64 position);

    u64 Position() const { return Offset(); }

    bool ReadNat(u32& value) { return ReadNat32(value); }
    bool SkipNat() { return Skip(4); }
    bool SkipNatArray(u32 bound);
    bool ReadRealArray(std::vector<float>& values, u32 bound);
    // A curve node reference: none (0xFFFFFFFF) or an inline curve node.
    bool SkipEmbeddedNode();
};

}  // namespace DodoFormat
