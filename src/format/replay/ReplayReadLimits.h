#pragma once

#include "engine/core/Types.h"


// The most memory a replay may make the reader take. The file states its
// body size and its ghost state inflates without a stated size; both are
// refused beyond these limits before anything is allocated. A map's texts
// are copied into every block that names them (a block takes the map's
// collection), so a few long texts could otherwise multiply a small file
// many thousand times. A long run's replay takes a few megabytes.
namespace DodoFormat::ReplayReadLimits {

inline constexpr u32 MaxReplayBodyBytes = 64u << 20;
// The head, header chunks (a thumbnail among them) and reference table.
inline constexpr u32 MaxReplayHeadBytes = 16u << 20;
// The most an LZO block of the largest body can take: incompressible input
// grows by a sixteenth and a few bytes.
inline constexpr u32 MaxReplayCompressedBodyBytes = MaxReplayBodyBytes + MaxReplayBodyBytes / 16 + 64 + 3;
// A replay file: its head, the two body sizes and the compressed body. A
// larger file is refused before it is read.
inline constexpr u64 MaxReplayFileBytes = u64{MaxReplayHeadBytes} + 8 + MaxReplayCompressedBodyBytes;
inline constexpr u32 MaxGhostStateBytes = 64u << 20;
inline constexpr u64 MaxChallengeTextBytes = 64u << 20;
// Set by the format: a map body never exceeds 16 MiB.
inline constexpr u32 MaxChallengeBodyBytes = 16u << 20;

}  // namespace DodoFormat::ReplayReadLimits
