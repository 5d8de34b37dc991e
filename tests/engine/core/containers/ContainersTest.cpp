/*
 * Checks a view that borrows an array and a buffer that owns its values. The view reports a bad
 * access by returning false, while the buffer hands out its vector directly.
 */
#include "engine/core/containers/CFastBuffer.h"
#include "engine/core/containers/CStridedArray.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace containers_test {

TEST(CStridedArray, AccessorsRefuseUnboundOutOfRangeAndMissingData)
{
    std::array<int, 3> values = {1, 2, 3};
    int out = -1;

    CStridedArray<int> unbound;
    EXPECT_FALSE(unbound.IsBound());
    EXPECT_EQ(unbound.Count(), 0u);
    EXPECT_EQ(unbound.Data(), nullptr);
    EXPECT_FALSE(unbound.GetAt(0, out));
    EXPECT_FALSE(unbound.SetAt(0, 9));

    CStridedArray<int> view(values.data(), 3);
    EXPECT_TRUE(view.IsBound());
    EXPECT_TRUE(view.GetAt(2, out));
    EXPECT_EQ(out, 3);
    EXPECT_FALSE(view.GetAt(3, out));
    EXPECT_FALSE(view.SetAt(3, 9));
    // The largest index: a range test written as index + 1 would wrap to 0 and let it through.
    EXPECT_FALSE(view.GetAt(0xFFFFFFFFu, out));
    EXPECT_EQ(out, 3);  // a refused read leaves the output alone

    EXPECT_TRUE(view.SetAt(0, 9));
    EXPECT_EQ(values[0], 9);  // writes go through to the viewed array

    // Being bound and having data are separate: this view is bound with a count of 4, yet access
    // fails on the null pointer.
    CStridedArray<int> noData(nullptr, 4);
    EXPECT_TRUE(noData.IsBound());
    EXPECT_FALSE(noData.GetAt(0, out));
    EXPECT_FALSE(noData.SetAt(0, 1));

    view.Unbind();
    EXPECT_FALSE(view.IsBound());
    EXPECT_FALSE(view.GetAt(0, out));
}

TEST(CFastBuffer, OwnsAnOrderedList)
{
    CFastBuffer<std::string> buffer;
    EXPECT_TRUE(buffer.Empty());
    buffer.Reserve(8);
    EXPECT_GE(buffer.Values().capacity(), 8u);
    buffer.Add("a");
    buffer.Values().push_back("b");
    ASSERT_EQ(buffer.Size(), 2u);
    EXPECT_EQ(buffer[1], "b");

    // The copy holds its own strings, so clearing the source leaves it whole.
    const CFastBuffer<std::string> copy = buffer;
    buffer.Clear();
    EXPECT_TRUE(buffer.Empty());
    EXPECT_EQ(copy.Values(), (std::vector<std::string>{"a", "b"}));
}

}  // namespace containers_test
