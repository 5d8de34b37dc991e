#pragma once

#include <cstdint>

// The engine's integer vocabulary: counts and indices are 32-bit unsigned.
using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using s32 = std::int32_t;
using s64 = std::int64_t;

// The engine's value for "no index"; also the cursor of a finished walk.
inline constexpr u32 InvalidEngineIndex = 0xFFFFFFFFu;
