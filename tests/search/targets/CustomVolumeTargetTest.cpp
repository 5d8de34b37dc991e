/*
 * Follows the custom volume entry target from its settings text to its score. The volume is a
 * polygon in one of three planes, extruded along the remaining axis. Parsing and validation decide
 * which settings make a volume, containment and EntryParameter answer the geometry, and a session
 * turns the entry parameter into a time between two views. The tests take these layers one by one
 * and end with the evaluator, so a failure in the geometry usually shows in the later score tests
 * too.
 */
#include "search/targets/CustomVolumeEntryTarget.h"

#include "search/SearchTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace quenwick {
namespace custom_volume_target_test {

using test::ViewAt;
using test::With;

const SettingsMap kDefaults = CustomVolumeEntryEvaluator::DefaultSettings();
const std::string kRefused =
    "custom volume requires a simple polygon, a valid plane, finite origin, and positive extrusion depth";

CustomVolumeSettings Volume(const SettingsMap& settings = kDefaults)
{
    // The parse result is dereferenced unchecked, so callers pass settings that parse; refused
    // settings go through the Validate function instead.
    return *ParseCustomVolumeEntrySettings(settings);
}

TEST(CustomVolume, TheDefaultPrismStandsOnTheXzPlane)
{
    const CustomVolumeSettings prism = Volume();
    EXPECT_EQ(prism.plane, CustomVolumePlane::Xz);
    EXPECT_TRUE(prism.Contains({0, 2, 0}));
    EXPECT_FALSE(prism.Contains({0, -0.1, 0}));
    EXPECT_FALSE(prism.Contains({0, 5.1, 0}));
    EXPECT_TRUE(prism.Contains({5, 1, -5}));
    // This point lies on the base (y = 0) and on the z = -5 side at once, so the boundary belongs
    // to the prism.
    EXPECT_TRUE(prism.Contains({0, 0, -5}));
    EXPECT_FALSE(prism.Contains({4, 1, 4}));
}

TEST(CustomVolume, ThePlaneChoosesTheHeightAxis)
{
    // The origin shifts the prism by 10 along x, which means something different in each plane. In
    // xy it moves the square, so x = 11 is u = 1 and z is the height. In yz x itself is the
    // height, so x = 12 is 2 above the base and x = 9 is below it.
    const SettingsMap square = With(kDefaults, {{"polygon", "0,0;4,0;4,4;0,4"}, {"originX", "10"}});
    const CustomVolumeSettings xy = Volume(With(square, {{"plane", "xy"}}));
    EXPECT_TRUE(xy.Contains({11, 1, 2}));
    EXPECT_FALSE(xy.Contains({11, 1, -1}));
    const CustomVolumeSettings yz = Volume(With(square, {{"plane", "yz"}}));
    EXPECT_TRUE(yz.Contains({12, 1, 3}));
    EXPECT_FALSE(yz.Contains({9, 1, 3}));
    EXPECT_FALSE(yz.Contains({12, 5, 3}));
}

TEST(CustomVolume, PolygonTexts)
{
    // One trailing semicolon is allowed, but a second one leaves an empty vertex and is refused
    // below.
    EXPECT_EQ(ParsePolygonText("0,0;1,0;0,1;")->size(), 3u);
    EXPECT_EQ(ParsePolygonText("-1.5e0,2;3,4;5,-6")->at(0).u, -1.5);
    for (const char* refused : {"0,0;1,0", "0,0;1,0;0, 1", "0,0;1,0;+0,1", "0,0;1,0;0,1;;", "0;1,0;0,1", "0,0;1,0;0,1x",
                                "0,0;1,0;0,inf", "0,0;1,0;0,10000001", "0,0;1,0;0x1,1", ""}) {
        EXPECT_FALSE(ParsePolygonText(refused)) << '"' << refused << '"';
    }
    std::string many;
    for (int i = 0; i < 257; ++i) {
        many += std::to_string(i) + ",0;";
    }
    // The loop writes vertices 0 to 256, which is 257 and one too many. Cutting the text at the
    // last vertex leaves 256, the largest accepted count. They all lie on one line, so parsing
    // does not check the shape.
    EXPECT_FALSE(ParsePolygonText(many));
    EXPECT_TRUE(ParsePolygonText(many.substr(0, many.rfind("256,"))));
}

TEST(CustomVolume, OnlySimplePolygonsAreAccepted)
{
    const auto simple = [](const char* text) { return IsSimplePolygon(*ParsePolygonText(text)); };
    EXPECT_TRUE(simple("0,0;4,0;4,4;0,4"));
    EXPECT_TRUE(simple("-5,-5;5,-5;0,5"));
    // The refused shapes are, in order: no area, crossing edges, a repeated vertex, and a vertex
    // (2,0) that touches the edge from (0,0) to (4,0).
    EXPECT_FALSE(simple("0,0;1,0;2,0"));
    EXPECT_FALSE(simple("0,0;1,1;1,0;0,1"));
    EXPECT_FALSE(simple("0,0;4,0;4,4;4,4;0,4"));
    EXPECT_FALSE(simple("0,0;4,0;4,4;2,0;0,4"));
    EXPECT_FALSE(IsSimplePolygon({}));
}

TEST(CustomVolume, SettingsAreRefusedWithOneMessage)
{
    EXPECT_EQ(ValidateCustomVolumeEntrySettings(kDefaults), std::nullopt);
    EXPECT_EQ(ValidateCustomVolumeEntrySettings(With(kDefaults, {{"depth", "10000000"}})), std::nullopt);
    // Plane names are case-sensitive, and a depth of 10000000 passes above while 10000001 fails
    // here.
    for (const auto& [key, value] :
         {std::pair{"plane", "XZ"}, std::pair{"depth", "10000001"}, std::pair{"depth", "0"},
          std::pair{"originY", "-10000000.5"}, std::pair{"originX", "nan"}, std::pair{"polygon", "0,0;1,1;1,0;0,1"}}) {
        EXPECT_EQ(ValidateCustomVolumeEntrySettings(With(kDefaults, {{key, value}})), kRefused) << key << '=' << value;
    }
    EXPECT_EQ(ValidateCustomVolumeEntrySettings(With(kDefaults, {{"size", "1"}})), "unknown setting: size");
}

TEST(CustomVolume, TheEntryIsTheFirstPointOfTheSegmentInside)
{
    const CustomVolumeSettings prism = Volume();
    EXPECT_EQ(prism.EntryParameter({0, 2, -10}, {0, 2, 10}), 0.25);
    EXPECT_EQ(prism.EntryParameter({0, -5, 0}, {0, 5, 0}), 0.5);
    EXPECT_EQ(prism.EntryParameter({0, 10, 0}, {0, 0, 0}), 0.5);
    // At z = -4 the slanted side stands at x = -4.5, and -10 + 20 * 0.275 = -4.5.
    EXPECT_DOUBLE_EQ(*prism.EntryParameter({-10, 2, -4}, {10, 2, -4}), 0.275);
    EXPECT_FALSE(prism.EntryParameter({-10, 2, 8}, {10, 2, 8}));
    EXPECT_FALSE(prism.EntryParameter({-10, 20, 0}, {10, 20, 0}));
}

TEST(CustomVolumeEntryTarget, ReportsTheFirstEntryOnce)
{
    const auto evaluator = CreateCustomVolumeEntryEvaluator(kDefaults);
    const auto session = evaluator->CreateSession();
    // The segment enters at a quarter of its length, so the time is 2000 + 0.25 * 10 = 2002.5 ms,
    // and the text rounds it to 2.003 s.
    const auto score = session->Evaluate(ViewAt(2000, 0, 2, -10), ViewAt(2010, 0, 2, 10));
    ASSERT_TRUE(score);
    EXPECT_EQ(score->score, 2002.5);
    EXPECT_EQ(score->description, "Custom volume entry time: 00:00:02.003");
    EXPECT_FALSE(session->Evaluate(ViewAt(2020, 0, 2, -10), ViewAt(2030, 0, 2, 10)));
    // A fresh session rules out the once-per-session limit: there is no score because the segment
    // already starts inside.
    EXPECT_FALSE(evaluator->CreateSession()->Evaluate(ViewAt(2000, 0, 2, 0), ViewAt(2010, 0, 2, 10)));
    EXPECT_TRUE(evaluator->IsBetter({1, 1, ""}, {2, 2, ""}));
}

}  // namespace custom_volume_target_test
}  // namespace quenwick
