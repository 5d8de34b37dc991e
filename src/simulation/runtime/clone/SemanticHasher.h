#pragma once

#include "engine/core/Types.h"
#include "engine/core/hash/Fnv1a64.h"

#include <bit>
#include <cstddef>
#include <optional>
#include <type_traits>
#include <vector>

// The semantic hashes of clones, over the library's 64-bit byte hash.
// Values enter as they lie in memory, least significant byte first, so
// records must be free of indeterminate padding. These hashes only ever meet
// hashes of the same program and are never stored.
class SemanticHasher {
public:
    u64 Value() const noexcept { return value_; }

    void AddBytes(const void* data, std::size_t count) noexcept
    {
        value_ = dodo::hash::Fnv1a64(static_cast<const u8*>(data), count, value_);
    }

    // One byte, 0 or 1.
    void Add(bool value) noexcept
    {
        const unsigned char byte = value ? 1u : 0u;
        AddBytes(&byte, 1);
    }

    // Integers, floats, enumerations (as their underlying integer) and plain
    // records (as their whole representation). Sizes and counts are 8 bytes.
    template <typename T>
        requires std::is_trivially_copyable_v<T> && (!std::is_same_v<T, bool>)
    void Add(const T& value) noexcept
    {
        AddBytes(&value, sizeof(T));
    }

    // Presence first, then the value when present.
    template <typename T>
    void Add(const std::optional<T>& value) noexcept
    {
        Add(value.has_value());
        if (value) {
            Add(*value);
        }
    }

    // The element count, then each element.
    template <typename T>
    void Add(const std::vector<T>& values) noexcept
    {
        Add(static_cast<u64>(values.size()));
        for (const T& value : values) {
            Add(value);
        }
    }

    // A sub-hash enters as its 8-byte value.
    void Add(const SemanticHasher& subHash) noexcept { Add(subHash.Value()); }

private:
    static_assert(std::endian::native == std::endian::little,
                  "values are hashed as they lie in memory, least significant byte first");

    u64 value_ = dodo::hash::Fnv1a64Start;
};
