#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmVec3.h"
#include "format/archive/ids/GameIds.h"
#include "format/archive/ids/SceneIds.h"
#include "format/replay/ReplayIdent.h"
#include "support/gbx/ChunkWriter.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace replaytest {

using ChunkWrite = std::function<void(gbxtest::ChunkWriter&)>;

// The decompressed state stream of a ghost: six header words, the samples
// (position, then filler up to sampleSize bytes), then count, a zero word and
// the sample size. Without samples the stream stops after the count word.
struct GhostStateSpec {
    u32 classId = DodoFormat::SceneIds::VehicleInitialParameters::ClassId;
    u32 formatWord = 1;
    u32 reservedWord = 0;
    u32 samplePeriodMs = 100;
    u32 versionWord = 9;
    std::vector<GmVec3> positions;
    u32 sampleSize = 61;
    std::optional<u32> sampleCountOverride;
    u32 zeroWord = 0;
    std::vector<u8> trailing;
};
std::vector<u8> EncodeGhostState(const GhostStateSpec& spec);
// A zlib stream of count zero bytes, deflated piece by piece: a small
// stream that inflates to a huge state.
std::vector<u8> ZlibStreamOfZeros(u64 count);

// One recorded event: the action's index in the name table and its 24-bit data.
struct InputEventSpec {
    u32 timeMs = 0;
    u8 nameIndex = 0;
    u32 data = 0;
};
// The data word of an analog value (stored negated) and of a switch.
u32 AnalogData(s32 value);
inline u32 SwitchData(bool pressed) { return pressed ? 1u : 0u; }

struct InputChunkSpec {
    u32 chunkId = DodoFormat::GameIds::Ghost::InputChunk;
    // 0 ends the chunk right after it.
    u32 durationMs = 0;
    u32 firstHeaderWord = 0;
    std::vector<std::string> actionNames;
    std::optional<u32> nameCountOverride;
    u32 secondHeaderWord = 0;
    std::vector<InputEventSpec> events;
    std::optional<u32> eventCountOverride;
    // Written only in the current input chunk.
    u32 validationSeed = 0;
};

// Chunk writers for a ghost's chunk list.
ChunkWrite InputChunk(InputChunkSpec spec);
// zlibPayload is written as given; see GhostStateChunk(spec) for a valid stream.
ChunkWrite StateChunk(std::vector<u8> zlibPayload);
ChunkWrite StateChunk(const GhostStateSpec& spec);
ChunkWrite SkippableChunk(u32 chunkId, std::vector<u8> payload);
ChunkWrite ValueChunk(u32 chunkId, u32 value);
ChunkWrite VehicleChunk(DodoFormat::ReplayIdent vehicle);
ChunkWrite LegacyVehicleChunk(DodoFormat::ReplayIdent vehicle);
// Plain words, for chunks of fixed layout and malformed input.
ChunkWrite Words(std::vector<u32> words);

struct GhostSpec {
    std::vector<ChunkWrite> chunks;
    bool endMarker = true;
};

// The ghost chunk of a replay body, from its id on. The ghosts share one
// lookback table.
struct GhostListSpec {
    bool legacyChunk = false;
    std::vector<GhostSpec> ghosts;
    std::optional<u32> countOverride;
    u32 ghostClass = DodoFormat::GameIds::Ghost::ClassId;
    // Node index of ghost g; g + 1 when empty.
    std::function<u32(u32)> nodeIndex;
    // After the last ghost of a current ghost chunk.
    std::vector<u32> trailer = {0, 0, DodoFormat::GameIds::ReplayRecord::AfterGhostsChunk};
};
std::vector<u8> EncodeGhostList(const GhostListSpec& spec);

// A ghost with a race time of 1230 ms, the given inputs and vehicle, and a
// state of sampleCount samples at 100 ms along the x axis (x = 2 * index).
GhostSpec StandardGhost(InputChunkSpec inputs, u32 sampleCount = 10,
                        DodoFormat::ReplayIdent vehicle = {"VudirizCar", "Vudiriz", "Maker"});
// A run that starts the race at 100000 ms, accelerates and steers, and
// finishes after durationMs; eventCount events in all (at least 4).
InputChunkSpec StandardInputs(u32 durationMs = 1230, u32 eventCount = 6);

}  // namespace replaytest
