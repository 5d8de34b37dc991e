/*
 * Small byte builders: file contents from text or a pattern, and little-endian integers and
 * length-prefixed names appended to a buffer.
 */
#pragma once

#include "engine/core/Types.h"

#include <string>
#include <vector>

namespace packtest {

inline std::vector<u8> TextBytes(const std::string& text)
{
    return std::vector<u8>(text.begin(), text.end());
}

// Bytes that compress well but are not all alike.
inline std::vector<u8> PatternBytes(std::size_t count, u8 seed)
{
    std::vector<u8> bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Runs of seven equal bytes, each 31 above the last modulo 256: with seed 5, bytes 0 to 6
        // are 5 and bytes 7 to 13 are 36.
        bytes[i] = static_cast<u8>((i / 7) * 31 + seed);
    }
    return bytes;
}

inline void PutU32(std::vector<u8>& out, u32 value)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<u8>(value >> (8 * i)));
    }
}

inline void PutName(std::vector<u8>& out, const std::string& name)
{
    PutU32(out, static_cast<u32>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
}

}  // namespace packtest
