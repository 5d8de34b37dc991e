/*
 * Puts argument checks and 64-bit lengths around lzo1x_decompress_safe. The capacity is read from
 * *destinationLength before that is zeroed, so every later early return reports zero bytes
 * produced.
 */
#include "format/pack/Lzo1xDecompress.h"

#include <lzo/lzo1x.h>

#include <limits>

namespace DodoFormat {

namespace lzo1x_decompress_detail {

bool LzoLibraryReady()
{
    // Magic statics make the one-time initialisation thread-safe.
    static const bool ready = lzo_init() == LZO_E_OK;
    return ready;
}

}  // namespace lzo1x_decompress_detail

int Lzo1xDecompressSafe(const u8* source, u64 sourceLength, u8* destination, u64* destinationLength)
{
    if (destinationLength == nullptr) {
        return LZO_E_ERROR;
    }
    const u64 capacity = *destinationLength;
    *destinationLength = 0;
    if (source == nullptr || destination == nullptr || sourceLength == 0) {
        return LZO_E_ERROR;
    }
    // lzo_uint can be narrower than u64, where the casts below would silently cut the lengths.
    if (sourceLength > std::numeric_limits<lzo_uint>::max() || capacity > std::numeric_limits<lzo_uint>::max()) {
        return LZO_E_ERROR;
    }
    if (!lzo1x_decompress_detail::LzoLibraryReady()) {
        return LZO_E_ERROR;
    }
    // The library reads produced as the capacity and overwrites it with the output count.
    lzo_uint produced = static_cast<lzo_uint>(capacity);
    const int result = lzo1x_decompress_safe(source, static_cast<lzo_uint>(sourceLength), destination, &produced,
                                             nullptr);
    *destinationLength = produced;
    return result;
}

}  // namespace DodoFormat
