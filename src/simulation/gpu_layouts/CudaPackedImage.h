#pragma once

#include "engine/core/Types.h"

#include <cstddef>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

// What the packed GPU images share: a section descriptor and the appending
// of one array as a 16-byte aligned section.
namespace vantorel::simulation {

struct CudaImageSection {
    u64 offset = 0;
    u32 count = 0;
    u32 stride = 0;
};
static_assert(sizeof(CudaImageSection) == 16);

inline constexpr std::size_t CudaImageAlignment = 16;

// Eight ASCII letters read as a big-endian number.
constexpr u64 CudaImageMagic(const char (&letters)[9])
{
    u64 magic = 0;
    for (u32 i = 0; i < 8; ++i) {
        magic = (magic << 8) | static_cast<u8>(letters[i]);
    }
    return magic;
}

// Appends records as a section starting at the next multiple of 16 (the
// skipped bytes zero); false, with the image unchanged, when the count does
// not fit 32 bits or the size does not fit the machine.
template <typename Record>
bool AppendCudaImageSection(std::vector<u8>& image, std::span<const Record> records, CudaImageSection& section)
{
    constexpr std::size_t stride = sizeof(Record);
    const std::size_t count = records.size();
    if (count > std::numeric_limits<u32>::max() || count > std::numeric_limits<std::size_t>::max() / stride) {
        return false;
    }
    const std::size_t bytes = count * stride;
    const std::size_t offset = (image.size() + CudaImageAlignment - 1) / CudaImageAlignment * CudaImageAlignment;
    if (offset < image.size() || bytes > std::numeric_limits<std::size_t>::max() - offset) {
        return false;
    }
    image.resize(offset + bytes, 0);
    if (bytes != 0) {
        std::memcpy(image.data() + offset, records.data(), bytes);
    }
    section.offset = offset;
    section.count = static_cast<u32>(count);
    section.stride = static_cast<u32>(stride);
    return true;
}

}  // namespace vantorel::simulation
