/*
 * Grows byte vectors and turns the two exceptions that growth can raise, bad_alloc and
 * length_error, into a false result.
 */
#include "format/archive/ByteBufferGrowth.h"

#include <new>
#include <stdexcept>

namespace DodoFormat {

// data must not point into buffer itself, because a range insert does not allow that.
bool TryAppendBytes(std::vector<u8>& buffer, const void* data, std::size_t size)
{
    if (size == 0) {
        return true;
    }
    // size() never exceeds max_size(), so this subtraction cannot wrap, while adding the two sizes
    // could.
    if (data == nullptr || size > buffer.max_size() - buffer.size()) {
        return false;
    }
    const u8* bytes = static_cast<const u8*>(data);
    try {
        // Insertion gives the strong guarantee, so a failure leaves the buffer as it was.
        buffer.insert(buffer.end(), bytes, bytes + size);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

bool TryResizeBytes(std::vector<u8>& buffer, std::size_t size)
{
    try {
        // Reserving first leaves the resize nothing to allocate, so any failure happens before the
        // contents change.
        if (size > buffer.capacity()) {
            buffer.reserve(size);
        }
        buffer.resize(size);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

}  // namespace DodoFormat
