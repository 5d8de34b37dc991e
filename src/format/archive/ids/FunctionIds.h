#pragma once

#include "engine/core/Types.h"

// Class and chunk ids of the function classes (family 0x05): curves and
// the key tracks of motions.
namespace DodoFormat::FunctionIds {

// The base of every function node.
namespace Func {
inline constexpr u32 ClassId = 0x05002000u;
inline constexpr u32 PositionsChunk = 0x05002001u;
inline constexpr u32 NameChunk = 0x05002003u;
constexpr u32 Chunk(u32 index) { return ClassId + index; }
}  // namespace Func

namespace KeyTracks {
inline constexpr u32 ClassId = 0x05005000u;
inline constexpr u32 SizedTracksChunk = 0x05005000u;
inline constexpr u32 NamedTracksChunk = 0x05005001u;
inline constexpr u32 KeysChunk = 0x05005002u;
}  // namespace KeyTracks

namespace KeyValues {
inline constexpr u32 ClassId = 0x05006000u;
inline constexpr u32 SourceChunk = 0x05006000u;
inline constexpr u32 ValuesChunk = 0x05006001u;
}  // namespace KeyValues

// The curve of a vehicle tuning.
namespace Curve {
inline constexpr u32 ClassId = 0x0501A000u;
inline constexpr u32 ValuesChunk = 0x0501A001u;
}  // namespace Curve

namespace KeyReals {
inline constexpr u32 ClassId = 0x05030000u;
inline constexpr u32 ValuesChunk = 0x05030000u;
}  // namespace KeyReals

}  // namespace DodoFormat::FunctionIds
