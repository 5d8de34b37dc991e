/*
 * Checks how an asset's folder, file name and pack name are joined into one path. Folders that
 * start with certain known prefixes get the pack name and a backslash in front, while others are
 * joined with the file name as they are. The remaining checks cover absent arguments and buffers
 * at the exact size limit, including the terminator.
 */
#include "format/pack/RoutePackAssetPath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace route_pack_asset_path_test {

using namespace DodoFormat;

TEST(RoutePackAssetPath, EnvironmentFoldersGetThePackName)
{
    struct Case {
        const char* folder;
        const char* expected;
    };
    // Matching looks at how the folder begins, so deeper folders such as
    // "ConstructionBlockInfo\Road\" are routed too and keep their full text. No separator is added
    // between folder and file, which is why "Media" gives "MediaX.Gbx".
    const Case cases[] = {
        {"ConstructionBlockInfo\\Road\\", "Alpine\\ConstructionBlockInfo\\Road\\X.Gbx"},
        {"ConstructionDecorationSunrise\\", "Alpine\\ConstructionDecorationSunrise\\X.Gbx"},
        {"ConstructionZone\\", "Alpine\\ConstructionZone\\X.Gbx"},
        {"DecoSolid\\", "Alpine\\DecoSolid\\X.Gbx"},
        {"Media\\Solid\\", "Alpine\\Media\\Solid\\X.Gbx"},
        {"Mobil\\", "Alpine\\Mobil\\X.Gbx"},
        {"VuvovUduroZezudarAdev\\", "Alpine\\VuvovUduroZezudarAdev\\X.Gbx"},
        {"ZirezOvoriZone\\", "Alpine\\ZirezOvoriZone\\X.Gbx"},
        {"Other\\", "Other\\X.Gbx"},
        {"media\\", "media\\X.Gbx"},   // prefixes are case-sensitive
        {"Media", "MediaX.Gbx"},       // without its separator the folder is not routed
        {"", "X.Gbx"},
    };
    for (const Case& c : cases) {
        char out[128];
        ASSERT_TRUE(RoutePackAssetPath(c.folder, "X.Gbx", "Alpine", out, sizeof out)) << c.folder;
        EXPECT_STREQ(out, c.expected);
    }
}

TEST(RoutePackAssetPath, FailuresAndBufferLimits)
{
    char out[64];
    // The pack name is needed only when the folder is routed. "Media\" fails with an empty or null
    // name, while "Other\" succeeds with an empty one because the name is not used.
    EXPECT_FALSE(RoutePackAssetPath("Media\\", "X", "", out, sizeof out));
    EXPECT_FALSE(RoutePackAssetPath("Media\\", "X", nullptr, out, sizeof out));
    EXPECT_TRUE(RoutePackAssetPath("Other\\", "X", "", out, sizeof out));
    EXPECT_STREQ(out, "Other\\X");
    EXPECT_FALSE(RoutePackAssetPath(nullptr, "X", "E", out, sizeof out));
    EXPECT_FALSE(RoutePackAssetPath("Other\\", nullptr, "E", out, sizeof out));
    EXPECT_FALSE(RoutePackAssetPath("Other\\", "X", "E", nullptr, sizeof out));

    // "E\Media\X" is 9 characters and needs 10 bytes.
    std::memset(out, '#', sizeof out);
    // The filler makes stray writes visible. With a stated size of 9 the call fails, and the byte
    // at index 9 must still be '#', so nothing was written just past the limit.
    EXPECT_FALSE(RoutePackAssetPath("Media\\", "X", "E", out, 9));
    EXPECT_EQ(out[9], '#');
    EXPECT_TRUE(RoutePackAssetPath("Media\\", "X", "E", out, 10));
    EXPECT_STREQ(out, "E\\Media\\X");
    // Even an empty result needs one byte for its terminator: size 0 fails and size 1 gives an
    // empty string.
    EXPECT_FALSE(RoutePackAssetPath("", "", "E", out, 0));
    EXPECT_TRUE(RoutePackAssetPath("", "", "E", out, 1));
    EXPECT_STREQ(out, "");
}

}  // namespace route_pack_asset_path_test
