#pragma once

#include "engine/core/Types.h"

#include <cstddef>
#include <optional>

// The containers of the GPU state records: no pointer, vector or optional,
// and no implicit padding, so that a record's bytes follow from its values.
namespace vantorel::simulation {

// count meaningful values of a fixed capacity.
template <typename T, u32 Capacity>
struct CudaFixedArray {
    static_assert(alignof(T) <= 4, "the count would leave a gap before the values");
    static constexpr u32 capacity = Capacity;

    u32 count = 0;
    T values[Capacity]{};
};

// An absent value is present 0 with a default value. The gap before the
// value is an explicit zero field.
template <typename T>
struct CudaOptional {
    static_assert(alignof(T) >= 2, "a one-byte value needs no gap");

    u8 present = 0;
    u8 zero0[alignof(T) - 1]{};
    T value{};
};

template <typename T>
void EncodeCudaOptional(const std::optional<T>& source, CudaOptional<T>& out)
{
    out.present = source.has_value() ? 1 : 0;
    out.value = source.value_or(T{});
}

// Absent whatever value the record holds.
template <typename T>
std::optional<T> DecodeCudaOptional(const CudaOptional<T>& source)
{
    return source.present != 0 ? std::optional<T>(source.value) : std::nullopt;
}

inline constexpr u32 CudaCheckpointSlotCapacity = 1024;

// One bit per checkpoint slot, set once the slot was passed.
struct CudaCheckpointSlots {
    static constexpr u32 WordCount = CudaCheckpointSlotCapacity / 32;

    u32 count = 0;
    u32 words[WordCount]{};

    constexpr bool Read(u32 slot) const { return ((words[slot / 32] >> (slot % 32)) & 1u) != 0; }
    constexpr void Set(u32 slot) { words[slot / 32] |= 1u << (slot % 32); }
    // The count stays.
    constexpr void ClearAll()
    {
        for (u32& word : words) {
            word = 0;
        }
    }
};

static_assert(sizeof(CudaCheckpointSlots) == 132);
static_assert(sizeof(CudaOptional<float>) == 8);
static_assert(sizeof(CudaFixedArray<u32, 3>) == 16);

}  // namespace vantorel::simulation
