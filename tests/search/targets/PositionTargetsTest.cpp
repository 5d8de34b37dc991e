/*
 * Checks the two targets that score how near the car comes to a wanted place, where a smaller
 * score is better. The point target scores the plain distance, while the pose target blends that
 * distance with the angle between the car's rotation and a wanted one. Most views put the car at
 * (3, 4, 0), so the distance from the default position at the origin is exactly 5. Both take a
 * tick length, because their evaluation times must fall on whole ticks.
 */
#include "search/targets/PointTarget.h"
#include "search/targets/PoseTarget.h"

#include "search/SearchTestSupport.h"

#include "engine/core/binary32/DoubleInverseTrig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quenwick {
namespace position_targets_test {

using test::ViewAt;
using test::With;
using test::Without;

const SettingsMap kPoint = PointEvaluator::DefaultSettings();
const SettingsMap kPose = PoseEvaluator::DefaultSettings();
const std::string kPoseRefused = "pose settings must be finite and weight must be between 0 and 100";

// The four numbers go into the view as they are, without normalising, so callers pass a unit
// quaternion.
StateView Oriented(float x, float y, float z, float w)
{
    StateView view = ViewAt(1000, 3, 4, 0);
    view.car.rotationX = x;
    view.car.rotationY = y;
    view.car.rotationZ = z;
    view.car.rotationW = w;
    return view;
}

IterationScore PoseScore(const SettingsMap& settings, const StateView& view)
{
    // There is no previous view, since a pose is scored from the current one alone. The
    // description is already filled without a Describe call, unlike the point target's.
    return *CreatePoseEvaluator(settings, 10)->CreateSession()->Evaluate(std::nullopt, view);
}

TEST(PointTarget, ScoresTheDistanceFromThePoint)
{
    const auto evaluator = CreatePointEvaluator(kPoint, 10);
    const auto session = evaluator->CreateSession();
    auto score = session->Evaluate(std::nullopt, ViewAt(1000, 3, 4, 0));
    ASSERT_TRUE(score);
    EXPECT_EQ(score->score, 5.0);
    EXPECT_TRUE(score->description.empty());  // formatted only for a kept score
    session->Describe(*score);
    EXPECT_EQ(score->description, "Point distance: 5 m at 00:00:01");
    const auto onPoint = CreatePointEvaluator(With(kPoint, {{"x", "3"}, {"y", "4"}}), 10);
    EXPECT_EQ(onPoint->CreateSession()->Evaluate(std::nullopt, ViewAt(1000, 3, 4, 0))->score, 0.0);
    // The plan starts at the later of the two times: the boundary 1500 beats the default minimum
    // 1000, while a boundary of 500 gives way to it.
    EXPECT_EQ(evaluator->Plan(6000, 1500, 10).startMs, 1500);
    EXPECT_EQ(evaluator->Plan(6000, 500, 10).startMs, 1000);
    EXPECT_TRUE(evaluator->IsBetter({1, 0, ""}, {2, 0, ""}));
    // Equal scores are not better, so the comparison is strict.
    EXPECT_FALSE(evaluator->IsBetter({2, 0, ""}, {2, 0, ""}));
}

TEST(PointTarget, SettingsAreRefusedWithTheFirstProblem)
{
    // 1e999 is too large for a double and is refused rather than turned into infinity.
    EXPECT_EQ(ValidatePointSettings(With(kPoint, {{"x", "1e999"}}), 10),
              "point target settings contain invalid values");
    EXPECT_EQ(ValidatePointSettings(With(kPoint, {{"minTimeMs", "1.5"}}), 10),
              "point target settings contain invalid values");
    // 0 lies on the tick grid but before the default minimum of 1000, so the order of the times is
    // what fails. 6001 below has the order right and misses the 10 ms grid.
    EXPECT_EQ(ValidatePointSettings(With(kPoint, {{"maxTimeMs", "0"}}), 10),
              "evaluation maximum must not precede minimum");
    EXPECT_EQ(ValidatePointSettings(With(kPoint, {{"maxTimeMs", "6001"}}), 10),
              "evaluation times must align to whole ticks");
    EXPECT_EQ(ValidatePointSettings(Without(kPoint, "z"), 10), "missing setting: z");
}

TEST(PoseTarget, AnglesBecomeAQuaternion)
{
    const PoseQuaternion identity = PoseQuaternionFromDegrees(0, 0, 0);
    EXPECT_EQ(identity.x, 0.0);
    EXPECT_EQ(identity.y, 0.0);
    EXPECT_EQ(identity.z, 0.0);
    EXPECT_EQ(identity.w, 1.0);
    // A quaternion holds half the angle, so 90 degrees gives sin 45 = cos 45 = sqrt(0.5). The
    // arguments are yaw, pitch and roll, which turn about z, y and x.
    const PoseQuaternion yaw = PoseQuaternionFromDegrees(90, 0, 0);
    EXPECT_EQ(yaw.x, 0.0);
    EXPECT_EQ(yaw.y, 0.0);
    EXPECT_DOUBLE_EQ(yaw.z, std::sqrt(0.5));
    EXPECT_DOUBLE_EQ(yaw.w, std::sqrt(0.5));
    const PoseQuaternion roll = PoseQuaternionFromDegrees(0, 0, 90);
    EXPECT_DOUBLE_EQ(roll.x, std::sqrt(0.5));
    const PoseQuaternion pitch = PoseQuaternionFromDegrees(0, 90, 0);
    EXPECT_DOUBLE_EQ(pitch.y, std::sqrt(0.5));
}

TEST(PoseTarget, TheWeightBlendsPositionAndRotation)
{
    // The car at (3, 4, 0), turned by 90 degrees about z from the wanted identity.
    const float half = static_cast<float>(std::sqrt(0.5));
    const StateView turned = Oriented(0, 0, half, half);
    // The expected angle is worked out from the same rounded float instead of being written as pi
    // / 2, because the checks below compare exactly.
    const double rotation = 2.0 * binary32_detail::DoubleAcos(static_cast<double>(half));
    EXPECT_EQ(PoseScore(With(kPose, {{"rotationWeightPercent", "0"}}), turned).score, 5.0);
    EXPECT_EQ(PoseScore(With(kPose, {{"rotationWeightPercent", "100"}}), turned).score, rotation);
    // The default weight is 50 percent. The angle enters the score in radians, about 1.571, so the
    // blend is about 2.5 + 0.785 = 3.285, although the description gives degrees.
    EXPECT_EQ(PoseScore(kPose, turned).score, 0.5 * 5.0 + 0.5 * rotation);
    EXPECT_EQ(PoseScore(kPose, Oriented(0, 0, 0, 1)).score, 2.5);
    // A quaternion and its negative describe the same rotation, so w = -1 must score as no
    // rotation error.
    EXPECT_EQ(PoseScore(kPose, Oriented(0, 0, 0, -1)).score, 2.5);
    EXPECT_EQ(PoseScore(kPose, Oriented(0, 0, 0, 1)).description,
              "Pose error: 2.5 (position 5 m, rotation 0 deg) at 00:00:01");
}

TEST(PoseTarget, SettingsMustBeFiniteWithAWeightInRange)
{
    for (const auto& [key, value] :
         {std::pair{"rotationWeightPercent", "100.0001"}, std::pair{"rotationWeightPercent", "-0.5"},
          std::pair{"x", "inf"}, std::pair{"yawDegrees", "nan"}, std::pair{"minTimeMs", "-1"}}) {
        // A malformed time gets the same message as a bad number or weight; the order of the times
        // has its own, as the 7000 case shows.
        EXPECT_EQ(ValidatePoseSettings(With(kPose, {{key, value}}), 10), kPoseRefused) << key << '=' << value;
    }
    EXPECT_EQ(ValidatePoseSettings(With(kPose, {{"rotationWeightPercent", "0"}}), 10), std::nullopt);
    EXPECT_EQ(ValidatePoseSettings(With(kPose, {{"rotationWeightPercent", "100"}}), 10), std::nullopt);
    EXPECT_EQ(ValidatePoseSettings(With(kPose, {{"minTimeMs", "7000"}}), 10),
              "evaluation maximum must not precede minimum");
    EXPECT_THROW(CreatePoseEvaluator(With(kPose, {{"x", "inf"}}), 10), std::invalid_argument);
}

}  // namespace position_targets_test
}  // namespace quenwick
