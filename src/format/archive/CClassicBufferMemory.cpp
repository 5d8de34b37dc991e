/*
 * Keeps the bytes in a vector with a position that never passes its end, since reads, writes and
 * Seek all stop there or grow the vector first. The base class's destructor is defined here too.
 */
#include "format/archive/CClassicBufferMemory.h"

#include <algorithm>
#include <cstring>
#include <new>

CClassicBuffer::~CClassicBuffer() = default;

CClassicBufferMemory::CClassicBufferMemory(const u8* data, u32 size)
{
    if (data != nullptr) {
        bytes_.assign(data, data + size);
    }
}

u32 CClassicBufferMemory::Read(void* data, u32 count)
{
    if (data == nullptr || position_ >= bytes_.size()) {
        return 0;
    }
    const u32 available = static_cast<u32>(bytes_.size()) - position_;
    const u32 moved = std::min(count, available);
    std::memcpy(data, bytes_.data() + position_, moved);
    position_ += moved;
    return moved;
}

u32 CClassicBufferMemory::Write(const void* data, u32 count)
{
    if (data == nullptr || count == 0) {
        return 0;
    }
    // Summed in 64 bits, since a u32 sum could wrap to a small end and pass the check.
    const u64 end = static_cast<u64>(position_) + count;
    if (end > 0xFFFFFFFFu) {
        return 0;
    }
    try {
        // Grows but never shrinks: writing 4 bytes at position 2 of a 10-byte buffer leaves 10
        // bytes and position 6.
        if (end > bytes_.size()) {
            bytes_.resize(static_cast<std::size_t>(end));
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    std::memcpy(bytes_.data() + position_, data, count);
    position_ = static_cast<u32>(end);
    return count;
}

bool CClassicBufferMemory::Seek(u32 position)
{
    // The end itself is allowed, so a following Write appends.
    if (position > bytes_.size()) {
        return false;
    }
    position_ = position;
    return true;
}
