/*
 * Encodes ghosts for replay tests, from single samples and input events up to the list chunk of a
 * replay. The chunk makers return callables that own their data and write it when EncodeGhostList
 * runs them, in the order a ghost holds them. Recorded states take one step more: EncodeGhostState
 * lays them out as plain bytes, which are compressed and wrapped in a state chunk. StandardInputs
 * and StandardGhost assemble a typical ghost from these parts, and the override fields let a
 * stated count differ from what is written.
 */
#include "support/replay/GhostWriter.h"

#include "support/pack/PackWriter.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace replaytest {

namespace GameIds = DodoFormat::GameIds;

using gbxtest::ChunkWriter;

std::vector<u8> EncodeGhostState(const GhostStateSpec& spec)
{
    const u32 sampleCount = static_cast<u32>(spec.positions.size());
    ChunkWriter out;
    out.U32(spec.classId).U32(spec.formatWord).U32(spec.reservedWord).U32(spec.samplePeriodMs).U32(spec.versionWord);
    // The length of the sample block in bytes goes before it, while the number of samples follows
    // after it.
    out.U32(sampleCount * spec.sampleSize);
    for (u32 i = 0; i < sampleCount; ++i) {
        ChunkWriter sample;
        sample.Real(spec.positions[i].x).Real(spec.positions[i].y).Real(spec.positions[i].z);
        // The position fills the first 12 bytes; the rest gets a pattern that differs between
        // samples. Byte 12 of sample 1 is 13, and values past 255 wrap.
        for (u32 filler = 12; filler < spec.sampleSize; ++filler) {
            sample.U8(static_cast<u8>(i + filler));
        }
        std::vector<u8> bytes = sample.Data();
        // Matters for sizes under 12, where the position is cut short so that the block keeps the
        // length stated above.
        bytes.resize(spec.sampleSize);
        out.Bytes(bytes);
    }
    out.U32(spec.sampleCountOverride.value_or(sampleCount));
    // A state without samples leaves out these two words.
    if (sampleCount != 0) {
        out.U32(spec.zeroWord).U32(spec.sampleSize);
    }
    out.Bytes(spec.trailing);
    return out.Data();
}

// Compresses piece by piece, so a very long run of zeros never has to be in memory at once.
std::vector<u8> ZlibStreamOfZeros(u64 count)
{
    z_stream stream{};
    if (deflateInit(&stream, 1) != Z_OK) {
        throw std::runtime_error("zlib deflate failed to initialise");
    }
    // One block of 1 MiB serves as input for each piece. deflate does not write to its input,
    // which is why the const_cast below is harmless.
    const std::vector<u8> zeros(1u << 20, 0);
    std::vector<u8> out;
    std::vector<u8> buffer(1u << 16);
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        const u64 piece = std::min<u64>(count, zeros.size());
        count -= piece;
        stream.next_in = const_cast<Bytef*>(zeros.data());
        stream.avail_in = static_cast<uInt>(piece);
        // The last piece carries Z_FINISH: 2.5 MiB goes in as 1, 1 and 0.5 MiB. A count of zero
        // finishes on the first pass and still gives a complete, empty stream.
        const int flush = count == 0 ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer may mean that more is waiting, so it is drained until deflate
        // leaves room. By then the piece is used up and next_in can be set again.
        do {
            stream.next_out = buffer.data();
            stream.avail_out = static_cast<uInt>(buffer.size());
            status = deflate(&stream, flush);
            out.insert(out.end(), buffer.data(), stream.next_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

u32 AnalogData(s32 value)
{
    // The value is negated and cut to 24 bits of two's complement: 1 becomes 0xFFFFFF and -977
    // becomes 0x0003D1.
    return static_cast<u32>(-value) & 0xFFFFFFu;
}

ChunkWrite InputChunk(InputChunkSpec spec)
{
    return [spec = std::move(spec)](ChunkWriter& out) {
        out.U32(spec.chunkId).U32(spec.durationMs);
        // With a duration of zero the chunk ends here, without names, events or seed.
        if (spec.durationMs == 0) {
            return;
        }
        out.U32(spec.firstHeaderWord).U32(spec.nameCountOverride.value_or(static_cast<u32>(spec.actionNames.size())));
        for (const std::string& name : spec.actionNames) {
            out.Id(name);
        }
        out.U32(spec.eventCountOverride.value_or(static_cast<u32>(spec.events.size()))).U32(spec.secondHeaderWord);
        for (const InputEventSpec& event : spec.events) {
            out.U32(event.timeMs).U8(event.nameIndex).U32(event.data);
        }
        out.String("inputs").U32(1).U32(2).U32(3).String("");
        // The seed is written under this chunk id alone; under another id the chunk ends with the
        // empty string.
        if (spec.chunkId == GameIds::Ghost::InputChunk) {
            out.U32(spec.validationSeed);
        }
    };
}

ChunkWrite StateChunk(std::vector<u8> zlibPayload)
{
    // The payload is taken as it is, so a test can pass a stream from ZlibStreamOfZeros or bytes
    // that are no zlib stream. The size word counts these bytes as given.
    return [payload = std::move(zlibPayload)](ChunkWriter& out) {
        out.U32(GameIds::GhostStates::StreamChunk).U32(0).U32(static_cast<u32>(payload.size())).Bytes(payload);
    };
}

ChunkWrite StateChunk(const GhostStateSpec& spec)
{
    // Encoding and compression happen now, so later changes to the spec do not reach the chunk.
    return StateChunk(testpack::ZlibCompress(EncodeGhostState(spec)));
}

ChunkWrite SkippableChunk(u32 chunkId, std::vector<u8> payload)
{
    return [chunkId, payload = std::move(payload)](ChunkWriter& out) {
        out.BeginChunk(chunkId, true).Bytes(payload).EndChunk();
    };
}

ChunkWrite ValueChunk(u32 chunkId, u32 value)
{
    return [chunkId, value](ChunkWriter& out) { out.BeginChunk(chunkId, true).U32(value).EndChunk(); };
}

ChunkWrite VehicleChunk(DodoFormat::ReplayIdent vehicle)
{
    return [vehicle = std::move(vehicle)](ChunkWriter& out) {
        out.U32(GameIds::Ghost::VehicleChunk).Id(vehicle.id).Id(vehicle.collection).Id(vehicle.author);
    };
}

ChunkWrite LegacyVehicleChunk(DodoFormat::ReplayIdent vehicle)
{
    return [vehicle = std::move(vehicle)](ChunkWriter& out) {
        out.U32(GameIds::Ghost::LegacyVehicleChunk).Id(vehicle.id).Id(vehicle.collection).Id(vehicle.author);
        out.String("skin").U32(1).U32(2).U32(3).U32(4).String("ghost name");
    };
}

ChunkWrite Words(std::vector<u32> words)
{
    return [words = std::move(words)](ChunkWriter& out) {
        for (const u32 word : words) {
            out.U32(word);
        }
    };
}

std::vector<u8> EncodeGhostList(const GhostListSpec& spec)
{
    const u32 count = spec.countOverride.value_or(static_cast<u32>(spec.ghosts.size()));
    // Without a callback, ghost 0 gets node index 1, ghost 1 gets 2 and so on.
    const auto nodeIndex = [&](u32 ghost) { return spec.nodeIndex ? spec.nodeIndex(ghost) : ghost + 1; };
    ChunkWriter out;
    if (spec.legacyChunk) {
        out.U32(GameIds::ReplayRecord::LegacyGhostsChunk).U32(6).U32(10).U32(count);
    } else {
        out.U32(GameIds::ReplayRecord::GhostsChunk).U32(0).U32(count);
    }
    for (u32 g = 0; g < spec.ghosts.size(); ++g) {
        out.U32(nodeIndex(g)).U32(spec.ghostClass);
        for (const ChunkWrite& chunk : spec.ghosts[g].chunks) {
            chunk(out);
        }
        // Leaving out the marker lets the next ghost, or the trailer, follow straight after the
        // last chunk.
        if (spec.ghosts[g].endMarker) {
            out.End();
        }
    }
    // The trailer belongs to the current chunk layout; the legacy one ends with its last ghost.
    if (!spec.legacyChunk) {
        for (const u32 word : spec.trailer) {
            out.U32(word);
        }
    }
    return out.Data();
}

InputChunkSpec StandardInputs(u32 durationMs, u32 eventCount)
{
    constexpr u32 RaceStart = 100000;
    InputChunkSpec spec;
    spec.durationMs = durationMs;
    spec.firstHeaderWord = 0x11;
    spec.secondHeaderWord = 0x22;
    spec.validationSeed = 0x5EED;
    // Events name their action by position in this list, so its order must match the indices 0 to
    // 3 used below.
    spec.actionNames = {"_FakeIsRaceRunning", "Accelerate", "Steer", "_FakeFinishLine", "Brake"};
    spec.events.push_back({RaceStart, 0, SwitchData(true)});
    spec.events.push_back({RaceStart, 1, SwitchData(true)});
    // Three events are fixed: two at the start and the finish. An eventCount of 10 leaves 7
    // steers, and one below 3 still gives three events.
    const u32 steers = eventCount > 3 ? eventCount - 3 : 0;
    for (u32 k = 0; k < steers; ++k) {
        // Spreads the steers evenly between start and finish: three of them in 1000 ms come at
        // 250, 500 and 750. The product is taken in 64 bits so that it cannot overflow before the
        // division.
        const u32 time = RaceStart + static_cast<u32>(static_cast<u64>(k + 1) * durationMs / (steers + 1));
        // Signs alternate and the size stays within 65536, giving 0, -977, 1954, -2931 and so on.
        const s32 value = (k % 2 == 0 ? 1 : -1) * static_cast<s32>((k * 977u) % 65537u);
        spec.events.push_back({time, 2, AnalogData(value)});
    }
    // Comes last, which keeps the event times in ascending order.
    spec.events.push_back({RaceStart + durationMs, 3, SwitchData(true)});
    return spec;
}

GhostSpec StandardGhost(InputChunkSpec inputs, u32 sampleCount, DodoFormat::ReplayIdent vehicle)
{
    GhostStateSpec state;
    for (u32 i = 0; i < sampleCount; ++i) {
        // The samples advance 2 units along x, so sample 3 is at (6, 9.5, -0.25).
        state.positions.push_back(GmVec3{2.0f * static_cast<float>(i), 9.5f, -0.25f});
    }
    GhostSpec ghost;
    ghost.chunks = {
        Words({GameIds::Ghost::Chunk(0x0C), 0}),
        ValueChunk(GameIds::Ghost::RaceTimeChunk, 1230),
        ValueChunk(GameIds::Ghost::RespawnCountChunk, 0xFFFFFFFFu),
        VehicleChunk(std::move(vehicle)),
        StateChunk(state),
        InputChunk(std::move(inputs)),
    };
    return ghost;
}

}  // namespace replaytest
