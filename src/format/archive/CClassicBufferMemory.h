#pragma once

#include "engine/core/Types.h"
#include "format/archive/CClassicBuffer.h"

#include <vector>

// An owned, growable byte buffer with one position for reading and writing.
class CClassicBufferMemory final : public CClassicBuffer {
public:
    CClassicBufferMemory() = default;
    // A copy of the bytes, positioned at the start; empty when data is null.
    CClassicBufferMemory(const u8* data, u32 size);

    u32 Read(void* data, u32 count) override;
    // Overwrites from the position and grows as needed; short when memory runs
    // out or the buffer would pass 4 GiB.
    u32 Write(const void* data, u32 count) override;

    const std::vector<u8>& Bytes() const { return bytes_; }
    u32 Size() const { return static_cast<u32>(bytes_.size()); }
    u32 Position() const { return position_; }
    bool Seek(u32 position);

private:
    std::vector<u8> bytes_;
    u32 position_ = 0;
};
