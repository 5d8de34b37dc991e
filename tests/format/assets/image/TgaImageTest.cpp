/*
 * Feeds hand-built TGA files to DecodeTga and checks the decoded size, depth and pixel bytes, or
 * that nothing is returned. Files the decoder accepts are uncompressed, and their pixels come back
 * in stored order. HasFormat is a separate check on the decoded image, so a file can decode and
 * still not have the format a caller wants.
 */
#include "format/assets/image/TgaImage.h"
#include "support/vehicle/VehiclePackFiles.h"

#include <gtest/gtest.h>

namespace tga_image_test {

using namespace DodoFormat;

using vehicletest::BuildTga;
using vehicletest::PatternPixels;

TEST(TgaImageTest, DecodesPixelsExactlyAsStored)
{
    // Width and height differ so that swapping them would show. Rows are 9 bytes with no padding,
    // which makes 18 pixel bytes in all.
    const std::vector<u8> pixels = PatternPixels(3, 2, 3);
    std::vector<u8> file = BuildTga(3, 2, 24, pixels);
    file.push_back(0x55);  // trailing bytes are ignored
    const auto image = DecodeTga(file.data(), file.size());
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(image->bitsPerPixel, 24);
    EXPECT_EQ(image->pixels, pixels);
    EXPECT_TRUE(image->HasFormat(3, 2, 24));
    EXPECT_FALSE(image->HasFormat(2, 3, 24));
    EXPECT_FALSE(image->HasFormat(3, 2, 32));
}

TEST(TgaImageTest, ImageIdFieldShiftsThePixelData)
{
    const std::vector<u8> pixels = PatternPixels(2, 2, 3);
    const std::vector<u8> file = BuildTga(2, 2, 24, pixels, 2, 20);
    // The pixels start at 38: the 18-byte TGA header plus the 20-byte id field. A decoder that
    // ignored the id length would return id bytes as pixels.
    ASSERT_EQ(file.size(), 38u + pixels.size());
    const auto image = DecodeTga(file.data(), file.size());
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->pixels, std::vector<u8>(file.begin() + 38, file.end()));
}

TEST(TgaImageTest, RefusesOtherFormsAndShortFiles)
{
    const std::vector<u8> pixels = PatternPixels(4, 4, 3);
    struct Case {
        const char* what;
        std::vector<u8> file;
    };
    std::vector<u8> colourMapped = BuildTga(4, 4, 24, pixels);
    // Byte 1 of a TGA header is the colour map type, and 1 says that a colour map is present.
    colourMapped[1] = 1;
    std::vector<Case> cases = {
        {"run-length encoded", BuildTga(4, 4, 24, pixels, 10)},
        {"colour-mapped", colourMapped},
        {"depth 0", BuildTga(4, 4, 0, pixels)},
        {"depth 12", BuildTga(4, 4, 12, pixels)},
        {"zero width", BuildTga(0, 4, 24, pixels)},
        {"zero height", BuildTga(4, 0, 24, pixels)},
        {"one byte short", BuildTga(4, 4, 24, std::vector<u8>(pixels.begin(), pixels.end() - 1))},
        {"id field past the end", BuildTga(4, 4, 24, {}, 2, 200)},
        {"header only", std::vector<u8>(17, 0)},
    };
    // The full pixel data is 4 * 4 * 3 = 48 bytes, so the short case carries 47. The header-only
    // case has 17 bytes, one less than a TGA header.
    for (const Case& c : cases) {
        EXPECT_FALSE(DecodeTga(c.file.data(), c.file.size()).has_value()) << c.what;
    }
    // The size is non-zero on purpose, so the null pointer itself has to be caught.
    EXPECT_FALSE(DecodeTga(nullptr, 100).has_value());
}

TEST(TgaImageTest, ThirtyTwoBitImageDecodesButFailsTheVehicleFormat)
{
    const std::vector<u8> file = BuildTga(128, 128, 32, PatternPixels(128, 128, 4));
    const auto image = DecodeTga(file.data(), file.size());
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->pixels.size(), 128u * 128u * 4u);
    EXPECT_FALSE(image->HasFormat(128, 128, 24));
    EXPECT_TRUE(image->HasFormat(128, 128, 32));
}

}  // namespace tga_image_test
