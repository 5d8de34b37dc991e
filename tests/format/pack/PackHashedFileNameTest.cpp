/*
 * Checks how a pack path is turned into a hashed file name and which paths count as solid or mobil
 * paths. The result keeps a leading folder and replaces the rest with two length digits and the 32
 * digits of an MD5, with the low nibble first in each byte. The general function is told the
 * prefix to keep, while the two folder forms find it in the path themselves. Known MD5 values
 * serve as expected results.
 */
#include "format/pack/PackHashedFileName.h"

#include <gtest/gtest.h>

#include <string>

namespace pack_hashed_file_name_test {

using namespace DodoFormat;

// MD5("abc") = 900150983cd24fb0d6963f7d28e17f72 and
// MD5("abcdefghijklmnopqrstuvwxyz") = c3fcd3d76192e4007dfb496cca67e13b,
// written below with each byte's low nibble first.
TEST(PackHashedFileName, DigitsComeLowNibbleFirst)
{
    char out[128];
    // Only "ABC" after the prefix is hashed. Its length 3 is 0x03, written "30", and the digest
    // bytes 90 01 50 become "09" "10" "05".
    ASSERT_TRUE(HashedPackFileName("Env\\Dir\\ABC", "Env\\Dir\\", out, sizeof out));
    EXPECT_STREQ(out, "Env\\Dir\\30" "09100589C32DF40B6D69F3D7821EF727");

    // Length 26 = 0x1A is written "A1"; the rest is lower-cased before hashing.
    ASSERT_TRUE(HashedPackFileName("P\\ABCDEFGHIJKLMNOPQRSTUVWXYZ", "P\\", out, sizeof out));
    EXPECT_STREQ(out, "P\\A1" "3CCF3D7D16294E00D7BF94C6AC761EB3");
}

TEST(PackHashedFileName, InputsAndLimits)
{
    char out[128];
    EXPECT_FALSE(HashedPackFileName(nullptr, "P\\", out, sizeof out));
    EXPECT_FALSE(HashedPackFileName("P\\abc", nullptr, out, sizeof out));
    EXPECT_FALSE(HashedPackFileName("P\\abc", "P\\", nullptr, sizeof out));
    // The path has to begin with the given prefix. Any other path is refused, not hashed as a
    // whole.
    EXPECT_FALSE(HashedPackFileName("Q\\abc", "P\\", out, sizeof out));

    const std::string prefix = "P\\";
    // The part after the prefix may have 159 characters but not 160. A path longer than the
    // 128-byte buffer still works, because the result is 2 prefix characters, 34 digits and the
    // terminator, 37 bytes in total.
    EXPECT_TRUE(HashedPackFileName((prefix + std::string(159, 'x')).c_str(), "P\\", out, sizeof out));
    EXPECT_FALSE(HashedPackFileName((prefix + std::string(160, 'x')).c_str(), "P\\", out, sizeof out));

    // Prefix, two length digits, 32 digest digits and the terminator.
    EXPECT_FALSE(HashedPackFileName("P\\abc", "P\\", out, 2 + 34));
    EXPECT_TRUE(HashedPackFileName("P\\abc", "P\\", out, 2 + 34 + 1));
}

TEST(PackHashedFileName, FolderFormsKeepThePathUpToTheFolder)
{
    char solid[128];
    char direct[128];
    // The folder form keeps everything up to and including "\Media\Solid\" and hashes the
    // remainder, "Sub\ABC", as one name. Passing that same folder as the prefix must therefore
    // give an identical result.
    ASSERT_TRUE(HashedSolidPackFileName("Env\\Media\\Solid\\Sub\\ABC", solid, sizeof solid));
    ASSERT_TRUE(HashedPackFileName("Env\\Media\\Solid\\Sub\\ABC", "Env\\Media\\Solid\\", direct, sizeof direct));
    EXPECT_STREQ(solid, direct);

    char mobil[128];
    ASSERT_TRUE(HashedMobilPackFileName("Env\\Mobil\\ABC", mobil, sizeof mobil));
    EXPECT_STREQ(mobil, "Env\\Mobil\\30" "09100589C32DF40B6D69F3D7821EF727");

    char out[128];
    EXPECT_FALSE(HashedSolidPackFileName("\\Media\\Solid\\ABC", out, sizeof out));  // folder at the very start
    // The folder has to match up to its closing backslash, so "Solids" does not count as "Solid".
    EXPECT_FALSE(HashedSolidPackFileName("Env\\Media\\Solids\\ABC", out, sizeof out));
    EXPECT_FALSE(HashedMobilPackFileName("Env\\Media\\ABC", out, sizeof out));
    EXPECT_FALSE(HashedMobilPackFileName(nullptr, out, sizeof out));
    // The 160-character limit also applies when the folder is found in the path.
    EXPECT_FALSE(HashedSolidPackFileName(("E\\Media\\Solid\\" + std::string(160, 'x')).c_str(), out, sizeof out));
    // "Env\Mobil\" alone takes 10 characters, so a 10-byte buffer has no room for the digits.
    EXPECT_FALSE(HashedMobilPackFileName("Env\\Mobil\\ABC", out, 10));
}

TEST(PackHashedFileName, PathKinds)
{
    EXPECT_TRUE(IsMediaSolidPath("Env\\Media\\Solid\\a"));
    // A path that starts with the folder counts as a solid path here, although
    // HashedSolidPackFileName refuses it. The leading backslash is required and letter case
    // matters.
    EXPECT_TRUE(IsMediaSolidPath("\\Media\\Solid\\"));
    EXPECT_FALSE(IsMediaSolidPath("Env\\media\\solid\\a"));
    EXPECT_FALSE(IsMediaSolidPath("Media\\Solid\\a"));
    EXPECT_FALSE(IsMediaSolidPath(nullptr));
    EXPECT_TRUE(IsMobilPath("Env\\Mobil\\a"));
    EXPECT_FALSE(IsMobilPath("Env\\Mobils\\a"));
    EXPECT_FALSE(IsMobilPath(nullptr));
}

}  // namespace pack_hashed_file_name_test
