/*
 * Exercises an identifier that is either invalid, a number or a name of some kind, with the kind
 * taking part in both equality and ordering. Ids are built from names or numbers, read back as
 * text or as a number, and used as map keys. GetString offers text only for names, while GetName
 * also writes a number out in decimal.
 */
#include "engine/core/nod/CMwId.h"
#include "engine/core/string/CFastString.h"

#include <gtest/gtest.h>

#include <map>

namespace c_mw_id_test {

TEST(CMwId, DefaultIsInvalidAndInvalidIdsAreEqual)
{
    CMwId a;
    CMwId b = CMwId::CreateFromLocalName("x");
    // Dropping a name must leave the id equal to one that never had any.
    b.SetInvalid();
    EXPECT_TRUE(a.IsInvalid());
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.GetString(), nullptr);
}

TEST(CMwId, EqualityComparesKindAndValue)
{
    EXPECT_EQ(CMwId::CreateFromLocalName("Road"), CMwId::CreateFromLocalName("Road"));
    EXPECT_NE(CMwId::CreateFromLocalName("Road"), CMwId::CreateFromLocalName("Grass"));

    CMwId translated;
    translated.SetName(CMwId::EKind::TranslatedName, "Road");
    // The text is the same and only the kind differs, which is enough to make the ids unequal.
    EXPECT_NE(translated, CMwId::CreateFromLocalName("Road"));

    // A number is not the name spelling it.
    EXPECT_NE(CMwId::CreateFromNumber(7), CMwId::CreateFromLocalName("7"));
}

TEST(CMwId, NumbersAndNamesReadBack)
{
    CMwId id = CMwId::CreateFromNumber(42);
    u32 number = 0;
    ASSERT_TRUE(id.TryGetNumber(number));
    EXPECT_EQ(number, 42u);
    EXPECT_TRUE(id.HasNumberName());
    CFastString text;
    id.GetName(text);
    EXPECT_EQ(text.View(), "42");

    id.SetLocalName("StadiumRoad");
    EXPECT_FALSE(id.TryGetNumber(number));
    EXPECT_TRUE(id.IsLocalName());
    EXPECT_STREQ(id.GetString(), "StadiumRoad");
}

TEST(CMwId, OrderingServesAsMapKey)
{
    std::map<CMwId, int> byId;
    byId[CMwId::CreateFromLocalName("b")] = 2;
    byId[CMwId::CreateFromLocalName("a")] = 1;
    byId[CMwId()] = 0;
    // An equal key is found again, so this overwrites the 1 and the map stays at three entries.
    byId[CMwId::CreateFromLocalName("a")] = 3;
    ASSERT_EQ(byId.size(), 3u);
    // The default id sorts before the named ones, so its entry comes first.
    EXPECT_EQ(byId.begin()->second, 0);
    EXPECT_EQ(byId[CMwId::CreateFromLocalName("a")], 3);
}

}  // namespace c_mw_id_test

namespace c_mw_id_test {

TEST(CMwId, GetNameReplacesWhatTheStringHeld)
{
    CFastString text("previous");
    // An invalid id has to clear the output, or the caller would keep reading the previous text.
    CMwId().GetName(text);
    EXPECT_TRUE(text.IsEmpty());

    CMwId internal;
    internal.SetName(CMwId::EKind::InternalName, "Wheel");
    internal.GetName(text);
    EXPECT_EQ(text.View(), "Wheel");
    EXPECT_STREQ(internal.GetString(), "Wheel");
    EXPECT_FALSE(internal.IsLocalName());

    // Numbers have no name text of their own.
    EXPECT_EQ(CMwId::CreateFromNumber(3).GetString(), nullptr);
}

TEST(CMwId, CopiesAreEqualAndIndependent)
{
    CMwId original = CMwId::CreateFromLocalName("Road");
    const CMwId copy = original;
    EXPECT_EQ(copy, original);
    original.SetNumber(1);
    EXPECT_STREQ(copy.GetString(), "Road");
    EXPECT_NE(copy, original);

    // Kinds order before values: invalid, numbers, then names.
    EXPECT_LT(CMwId(), CMwId::CreateFromNumber(0));
    // By text "0" would sort before "100"; the number comes first because kind is compared before
    // value.
    EXPECT_LT(CMwId::CreateFromNumber(100), CMwId::CreateFromLocalName("0"));
}

}  // namespace c_mw_id_test
