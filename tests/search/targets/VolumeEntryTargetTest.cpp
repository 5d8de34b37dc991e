/*
 * Checks the target that scores when the car first enters an axis-aligned box, an earlier time
 * being better. Center and sizes are parsed into minimum and maximum faces. A session then takes
 * pairs of views, treats the motion between them as a straight segment, and interpolates the time
 * at which it reaches the box. It reports one entry, and a segment that starts inside is not one.
 */
#include "search/targets/VolumeEntryTarget.h"

#include "search/SearchTestSupport.h"

#include <gtest/gtest.h>

namespace quenwick {
namespace volume_entry_target_test {

using test::ViewAt;
using test::With;

const SettingsMap kDefaults = VolumeEntryEvaluator::DefaultSettings();

// Each call makes a new session, so an earlier entry cannot silence a later check.
std::optional<IterationScore> Entry(const StateView& previous, const StateView& current,
                                    const SettingsMap& settings = kDefaults)
{
    return CreateVolumeEntryEvaluator(settings)->CreateSession()->Evaluate(previous, current);
}

TEST(VolumeEntryTarget, TheDefaultBoxSpansTenMetres)
{
    const auto box = ParseVolumeEntrySettings(kDefaults);
    ASSERT_TRUE(box);
    // Center 0 and size 10 give faces at -5 and 5 on each axis.
    EXPECT_EQ(box->minX, -5.0);
    EXPECT_EQ(box->maxY, 5.0);
    EXPECT_EQ(box->maxZ, 5.0);
    const std::string refused = "volume center must be finite and all sizes must be positive";
    EXPECT_EQ(ValidateVolumeEntrySettings(With(kDefaults, {{"sizeX", "0"}})), refused);
    EXPECT_EQ(ValidateVolumeEntrySettings(With(kDefaults, {{"sizeY", "-1"}})), refused);
    EXPECT_EQ(ValidateVolumeEntrySettings(With(kDefaults, {{"centerZ", "inf"}})), refused);
    EXPECT_EQ(ValidateVolumeEntrySettings(With(kDefaults, {{"sizeZ", "nan"}})), refused);
    EXPECT_EQ(ValidateVolumeEntrySettings(With(kDefaults, {{"centerX", "-3.5"}})), std::nullopt);
}

TEST(VolumeEntryTarget, TheEntryTimeIsInterpolatedAlongTheSegment)
{
    const auto score = Entry(ViewAt(1000, -10, 0, 0), ViewAt(1010, 10, 0, 0));
    ASSERT_TRUE(score);
    // The segment runs 20 m and meets the face x = -5 after 5 m, so the time is 1000 + 10 * 5 / 20
    // = 1002.5 ms. The text rounds it to 1.003 s.
    EXPECT_EQ(score->score, 1002.5);
    EXPECT_EQ(score->timeMs, 1002.5);
    EXPECT_EQ(score->description, "Volume entry time: 00:00:01.003");
    // A face grazed exactly counts as entered.
    EXPECT_EQ(Entry(ViewAt(1000, -10, 5, 0), ViewAt(1010, 10, 5, 0))->score, 1002.5);
    // Motion along one axis only: the others must lie inside.
    EXPECT_EQ(Entry(ViewAt(1000, 0, 0, 15), ViewAt(1010, 0, 0, 5))->score, 1010.0);
    // x stays at 6, outside the box, so reaching the z range does not help.
    EXPECT_FALSE(Entry(ViewAt(1000, 6, 0, 15), ViewAt(1010, 6, 0, 0)));
}

TEST(VolumeEntryTarget, OnlyAnEntryFromOutsideCounts)
{
    EXPECT_FALSE(Entry(ViewAt(1000, -10, 0, 0), ViewAt(1010, -6, 0, 0)));
    EXPECT_FALSE(Entry(ViewAt(1000, 0, 0, 0), ViewAt(1010, 1, 0, 0)));
    EXPECT_FALSE(Entry(ViewAt(1000, -10, 0, 0), ViewAt(1010, 0, 30, 0)));
    // Being within each range at some time is not enough; the times must overlap. Here y leaves
    // the box at 0.25 of the segment, before x enters it at 0.5. In the case above y is gone even
    // sooner, at 1/6.
    EXPECT_FALSE(Entry(ViewAt(1000, -10, 0, 0), ViewAt(1010, 0, 20, 0)));
    const auto session = CreateVolumeEntryEvaluator(kDefaults)->CreateSession();
    // With no previous view there is no segment, so a first view inside counts as an entry at its
    // own time.
    EXPECT_EQ(session->Evaluate(std::nullopt, ViewAt(1000, 1, 1, 1))->score, 1000.0);
}

TEST(VolumeEntryTarget, ASessionReportsItsFirstEntryOnly)
{
    const auto session = CreateVolumeEntryEvaluator(kDefaults)->CreateSession();
    EXPECT_TRUE(session->Evaluate(ViewAt(1000, -10, 0, 0), ViewAt(1010, 0, 0, 0)));
    EXPECT_FALSE(session->Evaluate(ViewAt(1010, 0, 0, 0), ViewAt(1020, 20, 0, 0)));
    // This segment does enter from outside, so what refuses it is the entry already reported. The
    // one before it started inside and would give no score anyway.
    EXPECT_FALSE(session->Evaluate(ViewAt(1020, 20, 0, 0), ViewAt(1030, 0, 0, 0)));
    const auto evaluator = CreateVolumeEntryEvaluator(kDefaults);
    EXPECT_TRUE(evaluator->IsBetter({1000, 1000, ""}, {1002.5, 1002.5, ""}));
    EXPECT_FALSE(evaluator->IsBetter({1000, 1000, ""}, {1000, 1000, ""}));
    EXPECT_EQ(evaluator->Plan(3000, 20, 10).startMs, 20);
    EXPECT_EQ(evaluator->Plan(3000, 20, 10).endMs, 3000);
}

}  // namespace volume_entry_target_test
}  // namespace quenwick
