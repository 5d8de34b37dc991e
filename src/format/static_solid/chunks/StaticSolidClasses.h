#pragma once

#include "engine/core/Types.h"

// The classes of static-solid archives that the stream's own logic names;
// the class tables and the chunk-kind table hold the rest as data.
namespace DodoFormat::StaticSolidClass {

inline constexpr u32 Solid = 0x09005000u;
inline constexpr u32 Surface = 0x0900C000u;
inline constexpr u32 FileReferences = 0x090A2000u;
// Files of a pack that can become archive nodes besides solids and surfaces.
inline constexpr u32 OptionalScene = 0x090A3000u;
inline constexpr u32 MapScene = 0x0A003000u;
inline constexpr u32 DecorationSize = 0x03038000u;
inline constexpr u32 Decoration = 0x0303B000u;
// A body without chunks: a fixed layout read as a whole.
inline constexpr u32 FixedBody = 0x0902F000u;
// Bodies of this class take their cipher feeds deferred to the next fetch.
inline constexpr u32 DeferredFeedBody = 0x0A030000u;

// The plug tree and its two subclasses.
constexpr bool IsTree(u32 classId)
{
    return classId == 0x0904F000u || classId == 0x09015000u || classId == 0x09062000u;
}

}  // namespace DodoFormat::StaticSolidClass
