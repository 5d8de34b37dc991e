/*
 * Fills an image with one of eight two-colour checker patterns. GenChecker picks the style, paints
 * a local buffer through WritePixel and hands it to AssignPixels, which takes it over. The
 * requested index is kept, so ReGenerate can rebuild the same pattern after the pixels were
 * dropped.
 */
#include "engine/resources/image/CPlugFileGen.h"

#include <array>

namespace plug_file_gen_detail {

struct CheckerStyle {
    CPlugFileImg::EFormat format;
    // BGRA words of the even and the odd cells.
    u32 even;
    u32 odd;
};

constexpr std::array<CheckerStyle, CPlugFileGen::CheckerCount> Styles = {{
    {CPlugFileImg::EFormat_RGB8, 0xFFC0C0C0u, 0xFF404040u},
    {CPlugFileImg::EFormat_RGB8, 0xFFFF00FFu, 0xFF000000u},
    {CPlugFileImg::EFormat_BGRA8, 0xFFFFFFFFu, 0xFF000000u},
    {CPlugFileImg::EFormat_Alpha8, 0xFFFFFFFFu, 0x00000000u},
    {CPlugFileImg::EFormat_BGRA8, 0xFFFFFFFFu, 0x00000000u},
    {CPlugFileImg::EFormat_Alpha8, 0x80808080u, 0x00000000u},
    {CPlugFileImg::EFormat_RGB8, 0xFFFFFFFFu, 0xFF000000u},
    {CPlugFileImg::EFormat_BGRA8, 0xFFFF00FFu, 0xFF000000u},
}};

// Writes the low byte first, giving blue, green, red, alpha: 0xFFC0C0C0 as RGB8 becomes three C0
// bytes. Alpha8 keeps only the top byte, so 0x80808080 becomes 80.
void WritePixel(u8* pixel, CPlugFileImg::EFormat format, u32 color)
{
    switch (format) {
    case CPlugFileImg::EFormat_Alpha8:
        pixel[0] = static_cast<u8>(color >> 24);
        return;
    case CPlugFileImg::EFormat_RGB8:
    case CPlugFileImg::EFormat_BGRA8:
    case CPlugFileImg::EFormat_PackedColor16: {
        const u32 bytes = CPlugFileImg::BytesPerPixelOf(format);
        for (u32 channel = 0; channel < bytes; ++channel) {
            pixel[channel] = static_cast<u8>(color >> (8 * channel));
        }
        return;
    }
    }
}

}  // namespace plug_file_gen_detail

int CPlugFileGen::GenChecker(u32 index)
{
    // Stored before the range check, so ReGenerate after a bad index gives 0 as well.
    checkerIndex_ = index;
    DeletePixels();
    if (index >= CheckerCount) {
        return 0;
    }
    const plug_file_gen_detail::CheckerStyle& style = plug_file_gen_detail::Styles[index];
    const u32 bytesPerPixel = BytesPerPixelOf(style.format);
    std::vector<u8> pixels(static_cast<std::size_t>(CheckerSide) * CheckerSide * bytesPerPixel);
    for (u32 y = 0; y < CheckerSide; ++y) {
        for (u32 x = 0; x < CheckerSide; ++x) {
            // Cells are 8 pixels wide: (8, 0) gives 1 + 0, odd; (8, 8) gives 1 + 1, even.
            const bool odd = ((x / CheckerCellSide) + (y / CheckerCellSide)) % 2 != 0;
            u8* pixel = pixels.data() + (static_cast<std::size_t>(y) * CheckerSide + x) * bytesPerPixel;
            plug_file_gen_detail::WritePixel(pixel, style.format, odd ? style.odd : style.even);
        }
    }
    if (!AssignPixels(CheckerSide, CheckerSide, 1, style.format, std::move(pixels))) {
        return 0;
    }
    // Has to follow AssignPixels, which sets this flag to true.
    SetHasGeneratedMipData(false);
    return 1;
}

int CPlugFileGen::ReGenerate()
{
    if (!checkerIndex_) {
        return 0;
    }
    return GenChecker(*checkerIndex_);
}
