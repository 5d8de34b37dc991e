/*
 * Checks the in-memory image class and its relatives: taking over pixel blocks, painting borders,
 * and generating checker patterns. AssignPixels sets size, format and bytes together or refuses
 * and keeps the old state; the border tests build on it and then inspect the bytes. Generated
 * images differ from plain ones in that they can rebuild their pixels from a checker index after
 * the pixels are deleted.
 */
#include "engine/core/nod/CMwNodRef.h"
#include "engine/resources/image/CPlugFileGen.h"
#include "engine/resources/image/CPlugFileImg.h"
#include "engine/resources/image/CPlugFileVideo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace c_plug_file_img_test {

using Img = CPlugFileImg;

std::vector<u8> Filled(std::size_t bytes, u8 value)
{
    return std::vector<u8>(bytes, value);
}

// One character per pixel: 'B' when the first channel holds the border blue,
// '.' when it still holds the fill.
std::string BorderMap(const Img& image, u8 borderBlue)
{
    std::string map;
    for (u32 y = 0; y < image.Height(); ++y) {
        for (u32 x = 0; x < image.Width(); ++x) {
            // The first channel is blue in BGRA and the only byte in Alpha8. The fill must differ
            // from the border's blue, or untouched pixels would show as border.
            map += image.GetPixel(x, y)[0] == borderBlue ? 'B' : '.';
        }
        map += '\n';
    }
    return map;
}

TEST(CPlugFileImg, AssignPixelsTakesAWellSizedBlock)
{
    auto image = MakeMwNod<Img>();
    EXPECT_EQ(image->IsInSystemMemory(), 0);
    // The block must hold width times height times depth times bytes per pixel, here 4 * 2 * 1 * 3
    // = 24 bytes.
    ASSERT_TRUE(image->AssignPixels(4, 2, 1, Img::EFormat_RGB8, Filled(4 * 2 * 3, 7)));
    EXPECT_EQ(image->Width(), 4u);
    EXPECT_EQ(image->Height(), 2u);
    EXPECT_EQ(image->BytesPerPixel(), 3u);
    EXPECT_EQ(image->IsInSystemMemory(), 1);
    EXPECT_TRUE(image->HasGeneratedMipData());
    EXPECT_FALSE(image->IsCubeMap());
    // Rows follow each other without padding: pixel (1, 1) is number 1 * 4 + 1 = 5, at 3 bytes
    // each.
    EXPECT_EQ(image->GetPixel(1, 1) - image->GetPixel(0, 0), 5 * 3);
    EXPECT_FALSE(image->IsGeneratedImage());

    image->DeletePixels();
    EXPECT_EQ(image->IsInSystemMemory(), 0);
}

TEST(CPlugFileImg, AssignPixelsRefusesAMismatchedBlockAndKeepsTheOldOne)
{
    Img image;
    ASSERT_TRUE(image.AssignPixels(2, 2, 1, Img::EFormat_Alpha8, Filled(4, 1)));
    // One byte short: 2 * 2 pixels of 4 bytes need 16.
    EXPECT_FALSE(image.AssignPixels(2, 2, 1, Img::EFormat_BGRA8, Filled(15, 2)));
    // The true size is about 2 to the power 98 bytes, beyond 64 bits, so a wrapped product must
    // not let the block through.
    EXPECT_FALSE(image.AssignPixels(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, Img::EFormat_BGRA8, Filled(4, 2)));
    EXPECT_FALSE(image.AssignPixels(1, 1, 1, static_cast<Img::EFormat>(9), Filled(4, 2)));
    // Three refusals later, the first image's format and bytes are still in place.
    EXPECT_EQ(image.Format(), Img::EFormat_Alpha8);
    EXPECT_EQ(image.Pixels(), Filled(4, 1));
}

TEST(CPlugFileImg, FormatFacts)
{
    struct Case {
        Img::EFormat format;
        u32 bytes;
        int packed;
    };
    const Case cases[] = {
        {Img::EFormat_Alpha8, 1, 0},
        {Img::EFormat_RGB8, 3, 0},
        {Img::EFormat_BGRA8, 4, 0},
        {Img::EFormat_PackedColor16, 2, 1},
    };
    for (const Case& c : cases) {
        Img image;
        ASSERT_TRUE(image.AssignPixels(1, 1, 1, c.format, Filled(c.bytes, 0)));
        EXPECT_EQ(image.BytesPerPixel(), c.bytes);
        EXPECT_EQ(image.IsTwoBytePackedColor(), c.packed);
    }
    EXPECT_EQ(Img::s_NonPowOfTwoSupport, Img::ENonPowOfTwo_Unsupported);
}

TEST(CPlugFileImg, ForceBordersPaintsTheEdgesOnly)
{
    const u32 color = 0x80332211u;  // alpha 0x80, red 0x33, green 0x22, blue 0x11
    Img image;
    ASSERT_TRUE(image.AssignPixels(5, 4, 1, Img::EFormat_BGRA8, Filled(5 * 4 * 4, 0xEE)));
    // The flags ask for colour but not alpha. With a width of 1 on a 5 by 4 image, x 1 to 3 and y
    // 1 to 2 stay unpainted.
    image.ForceBorders_BGRA(GxBGRAColor{color}, true, false, 1);
    EXPECT_EQ(BorderMap(image, 0x11), "BBBBB\n"
                                      "B...B\n"
                                      "B...B\n"
                                      "BBBBB\n");
    const u8* corner = image.GetPixel(0, 0);
    EXPECT_EQ(corner[1], 0x22);
    EXPECT_EQ(corner[2], 0x33);
    EXPECT_EQ(corner[3], 0xEE);  // alpha untouched without addAlpha
}

TEST(CPlugFileImg, ForceBordersTreatsWidthZeroAsOneAndCoversNarrowImages)
{
    Img zero;
    ASSERT_TRUE(zero.AssignPixels(4, 4, 1, Img::EFormat_Alpha8, Filled(16, 0)));
    // Only the blue byte of this colour is set. An Alpha8 pixel has a single channel, and with the
    // alpha flag off it takes that blue byte.
    zero.ForceBorders_BGRA(GxBGRAColor{0xFFu}, true, false, 0);
    EXPECT_EQ(BorderMap(zero, 0xFF), "BBBB\n"
                                     "B..B\n"
                                     "B..B\n"
                                     "BBBB\n");

    Img wide;
    ASSERT_TRUE(wide.AssignPixels(6, 5, 1, Img::EFormat_Alpha8, Filled(30, 0)));
    // Two pixels from each side of a 6 by 5 image leave only x 2 to 3 in row 2.
    wide.ForceBorders_BGRA(GxBGRAColor{0xFFu}, true, false, 2);
    EXPECT_EQ(BorderMap(wide, 0xFF), "BBBBBB\n"
                                     "BBBBBB\n"
                                     "BB..BB\n"
                                     "BBBBBB\n"
                                     "BBBBBB\n");

    Img covered;
    ASSERT_TRUE(covered.AssignPixels(3, 3, 1, Img::EFormat_Alpha8, Filled(9, 0)));
    // A width of 7 exceeds the image, so the borders meet and the whole 3 by 3 area is painted
    // without leaving it.
    covered.ForceBorders_BGRA(GxBGRAColor{0xFFu}, true, false, 7);
    EXPECT_EQ(BorderMap(covered, 0xFF), "BBB\nBBB\nBBB\n");
}

TEST(CPlugFileImg, ForceBordersWithAlphaConvertsToOpaqueBGRA)
{
    Img image;
    std::vector<u8> pixels;
    for (u32 index = 0; index < 9; ++index) {
        pixels.insert(pixels.end(), {0x01, 0x02, 0x03});
    }
    ASSERT_TRUE(image.AssignPixels(3, 3, 1, Img::EFormat_RGB8, std::move(pixels)));
    // Colour is off and alpha is on. RGB8 has no room for alpha, so the image is first converted
    // to BGRA8, growing from 27 to 36 bytes.
    image.ForceBorders_BGRA(GxBGRAColor{0x40AABBCCu}, false, true, 1);
    ASSERT_EQ(image.Format(), Img::EFormat_BGRA8);
    ASSERT_EQ(image.Pixels().size(), 36u);
    // Colour channels are kept (no source colour); border alpha comes from
    // the colour, the centre keeps the opaque alpha of the conversion.
    const u8* border = image.GetPixel(0, 1);
    EXPECT_EQ(std::vector<u8>(border, border + 4), (std::vector<u8>{0x01, 0x02, 0x03, 0x40}));
    const u8* centre = image.GetPixel(1, 1);
    EXPECT_EQ(std::vector<u8>(centre, centre + 4), (std::vector<u8>{0x01, 0x02, 0x03, 0xFF}));
}

TEST(CPlugFileImg, ForceBordersWithoutAlphaWritesOnlyTheChannelsThere)
{
    Img image;
    ASSERT_TRUE(image.AssignPixels(2, 2, 1, Img::EFormat_RGB8, Filled(12, 0)));
    image.ForceBorders_BGRA(GxBGRAColor{0x40AABBCCu}, true, false, 1);
    EXPECT_EQ(image.Format(), Img::EFormat_RGB8);
    // All pixels of a 2 by 2 image lie on the border. The colour 0x40AABBCC is written lowest byte
    // first as CC BB AA, and its alpha 0x40 is dropped because no conversion was asked for.
    EXPECT_EQ(image.Pixels(), (std::vector<u8>{0xCC, 0xBB, 0xAA, 0xCC, 0xBB, 0xAA, 0xCC, 0xBB, 0xAA, 0xCC, 0xBB, 0xAA}));
}

TEST(CPlugFileImg, ForceBordersDoesNothingWithoutPixelsOrSides)
{
    Img empty;
    empty.ForceBorders_BGRA(GxBGRAColor{0xFFFFFFFFu}, true, true, 1);
    EXPECT_EQ(empty.IsInSystemMemory(), 0);

    Img flat;
    ASSERT_TRUE(flat.AssignPixels(0, 3, 1, Img::EFormat_RGB8, {}));
    // Adding alpha would normally convert to BGRA8; with a width of 0 the call must stop before
    // that, so the format stays RGB8.
    flat.ForceBorders_BGRA(GxBGRAColor{0xFFFFFFFFu}, true, true, 1);
    EXPECT_EQ(flat.Format(), Img::EFormat_RGB8);
}

TEST(CPlugFileImg, ForceBordersPaintsEverySlice)
{
    Img volume;
    // Each slice takes 3 * 3 = 9 bytes, so slice 1 starts at byte 9 and a centre lies 1 * 3 + 1 =
    // 4 bytes into its slice.
    ASSERT_TRUE(volume.AssignPixels(3, 3, 2, Img::EFormat_Alpha8, Filled(18, 0)));
    volume.ForceBorders_BGRA(GxBGRAColor{0xFFu}, true, false, 1);
    const std::vector<u8>& pixels = volume.Pixels();
    EXPECT_EQ(pixels[4], 0);       // centre of slice 0
    EXPECT_EQ(pixels[9], 0xFF);    // corner of slice 1
    EXPECT_EQ(pixels[9 + 4], 0);   // centre of slice 1
}

TEST(CPlugFileImg, ReGenerateForceTexelLoadingOfAPlainImage)
{
    Img image;
    // For a plain image the result only tells whether pixels are present: 0 before the assignment,
    // 1 after it.
    EXPECT_EQ(image.ReGenerateForceTexelLoading(), 0);
    ASSERT_TRUE(image.AssignPixels(1, 1, 1, Img::EFormat_Alpha8, Filled(1, 0)));
    EXPECT_EQ(image.ReGenerateForceTexelLoading(), 1);
    EXPECT_FALSE(image.IsTexelLoadingForced());
}

TEST(CPlugFileGen, GenCheckerFormatsAndPattern)
{
    // Indexed by checker number, so the order of the formats matters.
    const Img::EFormat expected[CPlugFileGen::CheckerCount] = {
        Img::EFormat_RGB8, Img::EFormat_RGB8,   Img::EFormat_BGRA8,  Img::EFormat_Alpha8,
        Img::EFormat_BGRA8, Img::EFormat_Alpha8, Img::EFormat_RGB8, Img::EFormat_BGRA8,
    };
    for (u32 index = 0; index < CPlugFileGen::CheckerCount; ++index) {
        CPlugFileGen gen;
        ASSERT_EQ(gen.GenChecker(index), 1) << index;
        EXPECT_EQ(gen.Format(), expected[index]) << index;
        EXPECT_EQ(gen.IsInSystemMemory(), 1);
        // Unlike an image filled through AssignPixels, a checker reports no mip data.
        EXPECT_FALSE(gen.HasGeneratedMipData());
        EXPECT_TRUE(gen.IsGeneratedImage());
        const u32 cell = CPlugFileGen::CheckerCellSide;
        const u32 bytes = gen.BytesPerPixel();
        // One cell to the right the colour must change, and one cell right and down it must be the
        // same again, which makes the pattern a checker and not stripes.
        const std::vector<u8> first(gen.GetPixel(0, 0), gen.GetPixel(0, 0) + bytes);
        const std::vector<u8> next(gen.GetPixel(cell, 0), gen.GetPixel(cell, 0) + bytes);
        const std::vector<u8> diagonal(gen.GetPixel(cell, cell), gen.GetPixel(cell, cell) + bytes);
        EXPECT_NE(first, next) << index;
        EXPECT_EQ(first, diagonal) << index;
    }
}

TEST(CPlugFileGen, UnknownCheckerLeavesNoPixels)
{
    CPlugFileGen gen;
    EXPECT_EQ(gen.ReGenerateForceTexelLoading(), 0);  // no checker index yet
    ASSERT_EQ(gen.GenChecker(4), 1);
    // Valid numbers are 0 to 7. A failed call drops the pixels of checker 4, and regenerating
    // afterwards does not bring them back.
    EXPECT_EQ(gen.GenChecker(8), 0);
    EXPECT_EQ(gen.IsInSystemMemory(), 0);
    EXPECT_EQ(gen.ReGenerateForceTexelLoading(), 0);
}

TEST(CPlugFileGen, ReGenerateRebuildsTheChecker)
{
    CPlugFileGen gen;
    ASSERT_EQ(gen.GenChecker(3), 1);
    const std::vector<u8> pixels = gen.Pixels();
    // Deleting the pixels keeps the checker index, which is enough to rebuild identical bytes.
    gen.DeletePixels();
    EXPECT_EQ(gen.ReGenerateForceTexelLoading(), 1);
    EXPECT_EQ(gen.Pixels(), pixels);
}

TEST(CPlugFileVideo, IsAnImageButNotAGeneratedOne)
{
    // Held through a reference to the image base class, so the query below goes through the base
    // interface while the object remains a video.
    CMwNodRef<CPlugFileImg> image = MakeMwNod<CPlugFileVideo>();
    EXPECT_NE(dynamic_cast<CPlugFileVideo*>(image.Get()), nullptr);
    EXPECT_FALSE(image->IsGeneratedImage());
}

}  // namespace c_plug_file_img_test
