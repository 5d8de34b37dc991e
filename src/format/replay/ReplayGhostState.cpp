/*
 * Turns a ghost's compressed state stream into a trajectory of car positions. ReadReplayGhostState
 * inflates the bytes, reads six header words and lets the block size choose the path: zero goes to
 * ReadEmptyState, anything else to ReadSamples. Both check the exact total size before they create
 * the trajectory, and fill the size output only after that succeeds. A refused stream leaves both
 * outputs as they were.
 */
#include "format/replay/ReplayGhostState.h"

#include "format/archive/ByteCursor.h"
#include "format/archive/ids/GameIds.h"
#include "format/archive/ids/SceneIds.h"
#include "format/replay/ReplayReadLimits.h"

#include <zlib.h>

#include <algorithm>
#include <new>

namespace DodoFormat {

namespace replay_ghost_state_detail {

using Error = ReplayFileReadError;

// The samples are states of the car's parameter class.
constexpr u32 SampleBlockClass = SceneIds::VehicleInitialParameters::ClassId;
constexpr u64 MinInflateCapacity = 65536;
// Bytes from one sample to the next; only the position at the start of each is read.
constexpr u32 SampleSize = 61;
constexpr u32 HeaderSize = 24;
// The header plus one count word. It is also the least size ReadReplayGhostState lets through, so
// subtracting HeaderSize later cannot wrap.
constexpr u32 EmptyStateSize = 28;
constexpr u32 TrailerSize = 12;
constexpr u32 EmptyStatePeriodMs = 100;

// The words at byte offsets 0 to 20 of the inflated state, in field order. blockSize counts the
// sample bytes alone, without header or trailer.
struct SampleBlockHeader {
    u32 classId = 0;
    u32 formatWord = 0;
    u32 reservedWord = 0;
    u32 samplePeriodMs = 0;
    u32 versionWord = 0;
    u32 blockSize = 0;

    bool IsCurrent() const
    {
        return classId == SampleBlockClass && formatWord == 1 && reservedWord == 0 &&
               versionWord == 9;
    }
};

// Owns one zlib inflate state and ends it on every way out, including an exception while the
// output grows. A copy would end the same state twice, so copying is disabled.
class InflateStream {
public:
    InflateStream() = default;
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;
    ~InflateStream()
    {
        if (open_) {
            inflateEnd(&stream_);
        }
    }

    bool Open(std::span<const u8> input)
    {
        // zlib declares its input pointer non-const by default, but inflate only reads through it.
        // The input is not copied and must stay alive while inflating.
        stream_.next_in = const_cast<Bytef*>(input.data());
        stream_.avail_in = static_cast<uInt>(input.size());
        open_ = inflateInit(&stream_) == Z_OK;
        return open_;
    }

    z_stream& Stream() { return stream_; }

private:
    z_stream stream_{};
    bool open_ = false;
};

// Guesses eight times the input plus 4096 bytes, with a floor of 65536 and maxBytes as the
// ceiling. Under a large limit, 1000 compressed bytes give 65536 and 10000 give 84096. A low guess
// only costs another round of growth.
u64 FirstCapacity(u64 compressedSize, u32 maxBytes)
{
    const u64 guess = std::max(MinInflateCapacity, 8 * compressedSize + 4096);
    return std::min<u64>(guess, maxBytes);
}

Error ReadSamples(const ByteCursor& state, const SampleBlockHeader& header, ReplayGhostTrajectory* trajectory,
                  ReplayGhostStateSize* stateSize)
{
    const u32 blockSize = header.blockSize;
    // The first comparison keeps the second subtraction from wrapping. Nothing may be left over:
    // 10 samples need exactly 24 + 610 + 12 = 646 bytes.
    if (blockSize > state.Size() - HeaderSize || state.Size() - HeaderSize - blockSize != TrailerSize) {
        return Error::InvalidGhostState;
    }
    u32 sampleCount = 0;
    u32 zeroWord = 0;
    u32 sampleSize = 0;
    ByteCursor trailer = state;
    trailer.Seek(HeaderSize + blockSize);
    trailer.ReadNat32(sampleCount);
    trailer.ReadNat32(zeroWord);
    trailer.ReadNat32(sampleSize);
    // sampleSize is compared with 61 before it is used as a divisor, so a recorded zero never
    // reaches the division.
    if (!header.IsCurrent() || zeroWord != 0 || sampleSize != SampleSize || blockSize % sampleSize != 0 ||
        sampleCount != blockSize / sampleSize) {
        return Error::InvalidGhostState;
    }

    std::vector<GmVec3> positions;
    try {
        positions.resize(sampleCount);
    } catch (const std::bad_alloc&) {
        return Error::GhostTrajectoryAllocationFailed;
    }
    ByteCursor samples = state;
    for (u32 i = 0; i < sampleCount; ++i) {
        // The size checks above guarantee 61 bytes for each index, so the reads need no result
        // check.
        samples.Seek(HeaderSize + i * SampleSize);
        samples.ReadReal(positions[i].x);
        samples.ReadReal(positions[i].y);
        samples.ReadReal(positions[i].z);
    }
    // Both timing refusals share the error of a failed inflate, while a non-finite position counts
    // as an invalid state.
    switch (ReplayGhostTrajectory::Create(header.samplePeriodMs, std::move(positions), trajectory)) {
    case ReplayGhostTrajectoryCreateResult::Success:
        *stateSize = ReplayGhostStateSize{blockSize, sampleSize};
        return Error::Success;
    case ReplayGhostTrajectoryCreateResult::MissingOutput:
        return Error::GhostTrajectoryAllocationFailed;
    case ReplayGhostTrajectoryCreateResult::InvalidSamplePeriod:
    case ReplayGhostTrajectoryCreateResult::TooManySamples:
        return Error::GhostStateDecompressionFailed;
    case ReplayGhostTrajectoryCreateResult::NonFinitePosition:
        break;
    }
    return Error::InvalidGhostState;
}

// No samples: either a zeroed header or the game's empty header.
Error ReadEmptyState(const ByteCursor& state, const SampleBlockHeader& header, ReplayGhostTrajectory* trajectory,
                     ReplayGhostStateSize* stateSize)
{
    u32 sampleCount = 0;
    if (state.Size() != EmptyStateSize || !state.PeekNat32At(HeaderSize, sampleCount) || sampleCount != 0) {
        return Error::InvalidGhostState;
    }
    // Even the zeroed form carries 1 in formatWord. The other form has the same fixed words as a
    // header with samples.
    const bool zeroed = header.classId == 0 && header.formatWord == 1 && header.reservedWord == 0 &&
                        header.samplePeriodMs == 0 && header.versionWord == 0;
    const bool gameEmpty = header.IsCurrent() && header.samplePeriodMs == EmptyStatePeriodMs;
    if (!zeroed && !gameEmpty) {
        return Error::InvalidGhostState;
    }
    if (ReplayGhostTrajectory::Create(0, {}, trajectory) != ReplayGhostTrajectoryCreateResult::Success) {
        return Error::GhostTrajectoryAllocationFailed;
    }
    *stateSize = ReplayGhostStateSize{};
    return Error::Success;
}

}  // namespace replay_ghost_state_detail

// After a failure the vector may hold partly inflated bytes, so its content counts only when this
// returns true.
bool InflateGhostState(std::span<const u8> compressed, u32 maxBytes, std::vector<u8>& state)
{
    using namespace replay_ghost_state_detail;
    if (compressed.size() > maxBytes) {
        // It would inflate past the limit anyway; zlib also counts input in 32 bits.
        return false;
    }
    try {
        InflateStream inflater;
        if (!inflater.Open(compressed)) {
            return false;
        }
        z_stream& stream = inflater.Stream();
        state.assign(FirstCapacity(compressed.size(), maxBytes), 0);
        for (;;) {
            // The buffer grows only when full, and doubling stops at the limit: with maxBytes
            // 100000, 65536 grows to 100000, and a stream that needs still more is refused.
            if (stream.total_out == state.size()) {
                if (state.size() >= maxBytes) {
                    return false;
                }
                // Room for exactly the next step: the container's own growth would pass the limit.
                const std::size_t grown = static_cast<std::size_t>(std::min<u64>(2 * state.size(), maxBytes));
                state.reserve(grown);
                state.resize(grown);
            }
            // Growing may move the buffer, so the output pointer is derived from total_out again
            // on each pass.
            stream.next_out = state.data() + stream.total_out;
            stream.avail_out = static_cast<uInt>(state.size() - stream.total_out);
            const int status = inflate(&stream, Z_NO_FLUSH);
            if (status == Z_STREAM_END) {
                break;
            }
            // Truncated input ends here: with no input left and no progress possible, inflate
            // returns Z_BUF_ERROR, so the loop cannot spin.
            if (status != Z_OK) {
                return false;
            }
        }
        if (stream.avail_in != 0 || stream.total_in != compressed.size()) {
            return false;
        }
        // Drops the unused tail, because the readers compare the exact size.
        state.resize(stream.total_out);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

ReplayFileReadError ReadReplayGhostState(const ReplayGhostRecord& firstGhost, ReplayGhostTrajectory* trajectory,
                                         ReplayGhostStateSize* stateSize)
{
    using namespace replay_ghost_state_detail;
    if (trajectory == nullptr || stateSize == nullptr) {
        return Error::GhostTrajectoryAllocationFailed;
    }
    if (!firstGhost.stateSpan) {
        return Error::MissingGhostState;
    }
    std::vector<u8> decompressed;
    if (!InflateGhostState(*firstGhost.stateSpan, ReplayReadLimits::MaxGhostStateBytes, decompressed)) {
        return Error::GhostStateDecompressionFailed;
    }
    const ByteCursor state(decompressed.data(), static_cast<u32>(decompressed.size()));
    SampleBlockHeader header;
    if (!state.PeekNat32At(0, header.classId) || !state.PeekNat32At(4, header.formatWord) ||
        !state.PeekNat32At(8, header.reservedWord) || !state.PeekNat32At(12, header.samplePeriodMs) ||
        !state.PeekNat32At(16, header.versionWord) || !state.PeekNat32At(20, header.blockSize) ||
        state.Size() < EmptyStateSize) {
        return Error::InvalidGhostState;
    }
    return header.blockSize == 0 ? ReadEmptyState(state, header, trajectory, stateSize)
                                 : ReadSamples(state, header, trajectory, stateSize);
}

}  // namespace DodoFormat
