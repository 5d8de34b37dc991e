#pragma once

#include "engine/core/Types.h"

namespace DodoFormat {

// Every file we read stores its words little-endian, whatever the host does.
inline u32 LoadLittleEndianU32(const u8* p)
{
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}

inline u16 LoadLittleEndianU16(const u8* p)
{
    return static_cast<u16>(p[0] | (p[1] << 8));
}

}  // namespace DodoFormat
