/*
 * Checks that the string owns a terminated copy of its text, takes null as empty and compares by
 * bytes.
 */
#include "engine/core/string/CFastString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

namespace c_fast_string_test {

TEST(CFastString, HoldsACopyAndStaysTerminated)
{
    const char* noText = nullptr;
    EXPECT_TRUE(CFastString(noText).IsEmpty());

    // The view ends inside a longer literal with no terminator after its 7 characters, so copying
    // must go by length.
    std::string_view window = std::string_view("StadiumRoad").substr(0, 7);
    CFastString text(window);
    EXPECT_EQ(text.GetLength(), 7u);
    EXPECT_EQ(std::strlen(text.GetChars()), 7u);  // a view's tail does not leak in
    EXPECT_EQ(text, "Stadium");

    text.Append("Grass");
    EXPECT_STREQ(text.GetChars(), "StadiumGrass");
    text.Assign("x");
    EXPECT_EQ(text.View(), "x");
    text.Clear();
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_STREQ(text.GetChars(), "");
}

TEST(CFastString, OrdersByteWise)
{
    // Uppercase letters have smaller byte values than lowercase ones, and a prefix sorts before
    // the longer text.
    EXPECT_LT(CFastString("Abc"), CFastString("abc"));
    EXPECT_LT(CFastString("ab"), CFastString("abc"));
    EXPECT_EQ(CFastString("ab") <=> CFastString("ab"), std::strong_ordering::equal);
}

}  // namespace c_fast_string_test
