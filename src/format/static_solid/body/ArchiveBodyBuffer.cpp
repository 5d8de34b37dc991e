/*
 * Stores a byte array together with a flag that tells a valid empty body from no body at all.
 * Allocation failures are caught and returned as false; Allocate and Assign then leave the buffer
 * invalid, while a failed Append keeps the earlier contents.
 */
#include "format/static_solid/body/ArchiveBodyBuffer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace DodoFormat {

namespace archive_body_buffer_detail {

// Gives Data an address to return for a valid empty buffer, since an empty vector may report null.
const u8 kEmptyBodyByte = 0;

}  // namespace archive_body_buffer_detail

void ArchiveBodyBuffer::Reset()
{
    // Swapping with a temporary releases the memory, whereas clear() would keep the capacity.
    std::vector<u8>().swap(bytes_);
    valid_ = false;
}

bool ArchiveBodyBuffer::Allocate(u32 n)
{
    Reset();
    try {
        bytes_.assign(n, 0);
    } catch (const std::bad_alloc&) {
        Reset();
        return false;
    }
    valid_ = true;
    return true;
}

bool ArchiveBodyBuffer::Assign(const u8* bytes, u32 n)
{
    if (n > 0 && bytes == nullptr) {
        Reset();
        return false;
    }
    // Allocate frees the old contents first, so bytes must not point into this buffer.
    if (!Allocate(n)) {
        return false;
    }
    if (n > 0) {
        std::memcpy(bytes_.data(), bytes, n);
    }
    return true;
}

void ArchiveBodyBuffer::Adopt(std::vector<u8>&& bytes)
{
    bytes_ = std::move(bytes);
    valid_ = true;
}

bool ArchiveBodyBuffer::Append(const u8* bytes, u32 n, u32 limit)
{
    if (n > 0 && bytes == nullptr) {
        return false;
    }
    const std::size_t needed = bytes_.size() + n;
    if (needed > limit) {
        return false;
    }
    try {
        if (needed > bytes_.capacity()) {
            // With a limit of 10000, a first append of 100 bytes reserves 4096, outgrowing that
            // reserves 8192, and the next step is cut from 16384 to 10000.
            const std::size_t grown = std::max<std::size_t>({needed, bytes_.capacity() * 2, 4096});
            bytes_.reserve(std::min<std::size_t>(grown, limit));
        }
        bytes_.insert(bytes_.end(), bytes, bytes + n);
    } catch (const std::bad_alloc&) {
        return false;
    }
    valid_ = true;
    return true;
}

bool ArchiveBodyBuffer::Shrink(u32 n)
{
    if (!valid_ || bytes_.size() < n) {
        return false;
    }
    bytes_.resize(n);
    return true;
}

void ArchiveBodyBuffer::MoveFrom(ArchiveBodyBuffer& other)
{
    if (&other == this) {
        return;
    }
    Reset();
    bytes_ = std::move(other.bytes_);
    valid_ = other.valid_;
    // Without this the source would still claim to be valid after losing its bytes.
    other.Reset();
}

const u8* ArchiveBodyBuffer::Data() const
{
    if (!valid_) {
        return nullptr;
    }
    return bytes_.empty() ? &archive_body_buffer_detail::kEmptyBodyByte : bytes_.data();
}

u8* ArchiveBodyBuffer::MutableData()
{
    return valid_ && !bytes_.empty() ? bytes_.data() : nullptr;
}

u32 ArchiveBodyBuffer::Size() const
{
    if (!valid_ || bytes_.size() > std::numeric_limits<u32>::max()) {
        return 0;
    }
    return static_cast<u32>(bytes_.size());
}

bool ArchiveBodyBuffer::CopyTo(std::vector<u8>& out) const
{
    if (!valid_) {
        return false;
    }
    try {
        out.assign(bytes_.begin(), bytes_.begin() + Size());
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace DodoFormat
