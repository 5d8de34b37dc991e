#pragma once

#include "engine/core/Types.h"

// Class and chunk ids of the motion classes (family 0x08) that animate parts
// of scene mobils.
namespace DodoFormat::MotionIds {

// The base of every motion node.
namespace Motion {
inline constexpr u32 ClassId = 0x08001000u;
inline constexpr u32 NameChunk = 0x08001000u;
}  // namespace Motion

namespace Group {
inline constexpr u32 ClassId = 0x08028000u;
inline constexpr u32 ChildrenChunk = 0x08028000u;
inline constexpr u32 ChildrenChunkV1 = 0x08028001u;
}  // namespace Group

// The keys of a track: sub-chunks of fixed sizes.
namespace TrackKeys {
inline constexpr u32 ClassId = 0x08029000u;
inline constexpr u32 KeysChunk = 0x08029000u;
inline constexpr u32 KeysChunkV1 = 0x08029001u;
inline constexpr u32 KeysChunkV2 = 0x08029002u;
}  // namespace TrackKeys

namespace TrackCurves {
inline constexpr u32 ClassId = 0x0802A000u;
inline constexpr u32 CurveChunk = 0x0802A000u;
inline constexpr u32 CurveChunkV1 = 0x0802A001u;
inline constexpr u32 CurveChunkV2 = 0x0802A002u;
inline constexpr u32 CurveChunkV3 = 0x0802A003u;
}  // namespace TrackCurves

namespace Blend {
inline constexpr u32 ClassId = 0x0802B000u;
inline constexpr u32 SourcesChunk = 0x0802B000u;
}  // namespace Blend

namespace Track {
inline constexpr u32 ClassId = 0x08034000u;
inline constexpr u32 TargetChunk = 0x08034000u;
inline constexpr u32 NamedTargetChunk = 0x08034001u;
inline constexpr u32 KeysWithSourceChunk = 0x08034002u;
inline constexpr u32 KeysChunk = 0x08034003u;
inline constexpr u32 KeysWithValueChunk = 0x08034004u;
}  // namespace Track

// A motion that moves its mobil's locations.
namespace LocationChanger {
inline constexpr u32 ClassId = 0x08037000u;
inline constexpr u32 SourceChunk = 0x08037000u;
}  // namespace LocationChanger

// A motion that starts from the mobil's initial transform.
namespace InitialTransform {
inline constexpr u32 ClassId = 0x0804C000u;
inline constexpr u32 SourceChunk = 0x0804C000u;
inline constexpr u32 SourceChunkV1 = 0x0804C001u;
}  // namespace InitialTransform

namespace InitialTransformChild {
inline constexpr u32 ClassId = 0x0804D000u;
}

}  // namespace DodoFormat::MotionIds
