#pragma once

#include "engine/core/Types.h"

#include <cstddef>

// The one 64-bit byte hash of the system. Its start value is not the usual
// FNV-1a offset basis; stored fingerprints depend on it.
namespace dodo::hash {

inline constexpr u64 Fnv1a64Start = 1469598103934665603ull;
inline constexpr u64 Fnv1a64Prime = 1099511628211ull;

// Continues a hash over bytes, in order.
constexpr u64 Fnv1a64(const u8* data, std::size_t size, u64 hash = Fnv1a64Start) noexcept
{
    for (std::size_t i = 0; i < size; ++i) {
        hash = (hash ^ data[i]) * Fnv1a64Prime;
    }
    return hash;
}

}  // namespace dodo::hash
