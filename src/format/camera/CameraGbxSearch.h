#pragma once

#include "engine/camera/RaceCameraConfig.h"
#include "engine/core/Types.h"
#include "format/archive/ByteCursor.h"

#include <array>
#include <optional>
#include <vector>

// The pieces of the race camera reader. Each reads a whole camera file
// through a cursor over all of its bytes, at absolute offsets; a failure is
// the reader's message, null for success.
namespace DodoFormat::camera_gbx {

using Failure = const char*;

// The first offset p with start <= p and p + 4 <= end (end is lowered to the
// byte count) at which the word equals the id. Offsets are not aligned, so
// the id may be found inside other data.
std::optional<u32> FindCameraChunkMarker(const ByteCursor& file, u32 id, u32 start, u32 end);

// Whether count bytes exist at offset.
bool HasBytes(const ByteCursor& file, u64 offset, u64 count);
// The word or binary32 at offset; zero where none lies.
u32 WordAt(const ByteCursor& file, u64 offset);
float RealAt(const ByteCursor& file, u64 offset);

// A smoother record of 12 bytes; valid when they exist and both times are non-zero.
bool ReadCameraSmoother(const ByteCursor& file, u64 offset, vantorel::camera::detail::SmoothRealConfig& smoother);

// Three curve roots, one after another, in [start, end).
std::optional<std::array<u32, 3>> FindCameraCurveRoots(const ByteCursor& file, u32 start, u32 end);

// The serialized curve whose root is at root; its keys end where the value
// chunk starts, before end. keys is replaced only on success.
Failure ReadCameraCurve(const ByteCursor& file, u32 root, u32 end,
                        std::vector<vantorel::camera::detail::CurveKey>* keys);

// The spring settings in the 16 bytes before the Race2 tail chunk's id.
Failure ReadRace2SpringTail(const ByteCursor& file, u32 tailChunkOffset, vantorel::camera::detail::Race2Config& config);

}  // namespace DodoFormat::camera_gbx
