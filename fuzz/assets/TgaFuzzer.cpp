/*
 * Decodes the raw input as a TGA image and, on success, queries its format without checking the
 * answer.
 */
#include "format/assets/image/TgaImage.h"

#include <cstddef>
#include <cstdint>

using namespace DodoFormat;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<TgaImage> image = DecodeTga(data, size);
    if (image) {
        image->HasFormat(128, 128, 24);
    }
    return 0;
}
