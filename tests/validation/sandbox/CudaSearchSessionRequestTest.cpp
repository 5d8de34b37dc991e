/*
 * Checks the conversion of a public CUDA search request into the flat records used by the
 * simulation side. Modifiers are first measured for the events they may add, then converted into
 * configurations plus one shared table of steering weights. Evaluators become a kind, flags and an
 * array of values, and input events are converted there and back. Most expectations pin a
 * position, offset or flag bit, so a change of layout shows up here.
 */
#include "validation/api/sandbox/CudaSearchSessionRequest.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

namespace cuda_search_session_request_test {

using namespace vantorel::experimental;
namespace sim = vantorel::simulation;

// The window is start, end and seed; the last two numbers are the lowest and highest steering
// change.
PhysicsSandboxCudaSmoothSteeringModifier Smooth(std::uint32_t deformations, std::int64_t radiusMs)
{
    return {{1010, 2000, 5}, deformations, radiusMs, -300, 400};
}

// Steering and brake are enabled in every result, acceleration on request. The counts passed in
// are upper limits, and they are what the event capacity is worked out from.
PhysicsSandboxCudaInputInsertionModifier Insertion(std::uint32_t steering, std::uint32_t brake, bool accelerate = false,
                                                   std::uint32_t accelerateCount = 0)
{
    PhysicsSandboxCudaInputInsertionModifier insertion;
    insertion.steering = {true, 1, steering, 50};
    insertion.accelerate = {accelerate, 0, accelerateCount, 0};
    insertion.brake = {true, 0, brake, 0};
    return insertion;
}

TEST(CudaSearchSessionRequest, TheEventCapacityAddsWhatEachModifierMayInsert)
{
    constexpr std::uint32_t most = std::numeric_limits<std::uint32_t>::max();
    // A deformation needs two events for each tick of its radius plus two: 30 ms at a 10 ms tick
    // is 2 * 3 + 2 = 8, and radius 0 gives 2. An insertion needs two events, so 3 steers and 2
    // brakes make 10. The limit of 1048576 is inclusive: 1048566 + 10 fits, 1048567 + 10 does not.
    // The row with three full channels also guards against a sum that wraps round in 32 bits and
    // looks small.
    const struct {
        const char* name;
        std::size_t sourceInputs;
        std::vector<PhysicsSandboxCudaModifier> modifiers;
        std::optional<std::size_t> expected;
    } cases[] = {
        {"random steering adds nothing", 7, {PhysicsSandboxCudaRandomSteeringModifier{}}, 7},
        {"radius 30 ms is 8 events a deformation", 7, {Smooth(2, 30)}, 7 + 16},
        {"radius 0 is 2 events a deformation", 7, {Smooth(3, 0)}, 7 + 6},
        {"a radius off the tick", 7, {Smooth(1, 25)}, std::nullopt},
        {"a negative radius", 7, {Smooth(1, -10)}, std::nullopt},
        {"three steers and two brakes", 0, {Insertion(3, 2)}, 10},
        {"three channels at their most", 0, {Insertion(most, most, true, most)}, std::nullopt},
        {"exactly 1048576", 1048576 - 10, {Insertion(3, 2)}, 1048576},
        {"one past 1048576", 1048576 - 9, {Insertion(3, 2)}, std::nullopt},
        {"deletion adds nothing", 3, {PhysicsSandboxCudaInputDeletionModifier{}}, 3},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(CudaSearchMaximumEventCount(testCase.sourceInputs, testCase.modifiers, 10), testCase.expected)
            << testCase.name;
    }
}

TEST(CudaSearchSessionRequest, ModifiersKeepTheirKindWindowAndFieldsAndSmoothOnesPointAtTheirTaper)
{
    PhysicsSandboxCudaExistingEventModifier existing;
    existing.window = {1010, 1500, 9};
    existing.minimumCount = 1;
    existing.maximumCount = 4;
    existing.maximumTimeShiftMs = 30;
    existing.steeringDeltaMinimum = -5;
    existing.steeringDeltaMaximum = 6;
    existing.steeringAbsoluteMinimum = -7;
    existing.steeringAbsoluteMaximum = 8;
    existing.toggleBrake = true;
    PhysicsSandboxCudaInputDeletionModifier deletion;
    deletion.accelerate = {true, 3};
    // Two smooth modifiers with others between them show that weight offsets advance by weights
    // written, not by position in the list.
    const std::vector<PhysicsSandboxCudaModifier> modifiers = {Smooth(2, 30), existing, Smooth(1, 0), Insertion(3, 2),
                                                               deletion};
    std::vector<sim::CudaSearchModifierConfiguration> converted;
    std::vector<double> weights;
    ASSERT_TRUE(ConvertCudaSearchModifiers(modifiers, 10, converted, weights));
    ASSERT_EQ(converted.size(), 5u);
    EXPECT_EQ(converted[0].kind, sim::CudaSearchModifierKind::SmoothSteering);
    EXPECT_EQ(converted[0].weightOffset, 0u);
    // Fields are shared between kinds: here the count holds the deformations and the time
    // parameter the radius, while for an existing-event modifier the time parameter holds the
    // largest time shift.
    EXPECT_EQ(converted[0].minimumCount, 2u);
    EXPECT_EQ(converted[0].timeParameterMs, 30);
    EXPECT_EQ(converted[0].analogMinimum, -300);
    EXPECT_EQ(converted[1].kind, sim::CudaSearchModifierKind::ExistingEvent);
    EXPECT_EQ(converted[1].window.seed, 9u);
    EXPECT_EQ(converted[1].timeParameterMs, 30);
    EXPECT_EQ(converted[1].secondaryAnalogMaximum, 8);
    // Brake is the one toggle set above, and it is the bit of value 4.
    EXPECT_EQ(converted[1].optionFlags, 4u);
    // Radius 30 ms wrote four weights, for distances of 0, 10, 20 and 30 ms, so the next table
    // starts at 4.
    EXPECT_EQ(converted[2].weightOffset, 4u);
    EXPECT_EQ(converted[3].steering.enabled, 1u);
    EXPECT_EQ(converted[3].steering.maximumHoldMs, 50);
    EXPECT_EQ(converted[3].accelerate.enabled, 0u);
    EXPECT_EQ(converted[4].accelerate.maximumCount, 3u);
    EXPECT_EQ(converted[4].accelerate.enabled, 1u);
    // The raised cosine of radius 3 ticks, then radius 0's single weight.
    ASSERT_EQ(weights.size(), 5u);
    EXPECT_EQ(weights[0], 1.0);
    // The weight is (1 + cos(pi * distance / radius)) / 2: a third of the radius gives (1 + 0.5) /
    // 2 = 0.75, two thirds give 0.25. The tolerance allows for rounding in the cosine.
    EXPECT_NEAR(weights[1], 0.75, 1e-15);
    EXPECT_NEAR(weights[2], 0.25, 1e-15);
    EXPECT_NEAR(weights[3], 0.0, 1e-15);
    EXPECT_EQ(weights[4], 1.0);
}

TEST(CudaSearchSessionRequest, EvaluatorsFillTheirValuesInOrder)
{
    PhysicsSandboxCudaPoseEvaluator pose;
    pose.targetPosition = {1, 2, 3};
    pose.targetRotationW = 0.5;
    pose.rotationWeight = 7;
    const sim::CudaSearchEvaluatorConfiguration converted = ConvertCudaSearchEvaluator(pose);
    EXPECT_EQ(converted.kind, sim::CudaSearchEvaluatorKind::Pose);
    // The position takes the first three values, so its z is at 2; the rotation's w and weight
    // follow at 6 and 7.
    EXPECT_EQ(converted.values[2], 3.0);
    EXPECT_EQ(converted.values[6], 0.5);
    EXPECT_EQ(converted.values[7], 7.0);
    const sim::CudaSearchEvaluatorConfiguration velocity =
        ConvertCudaSearchEvaluator(PhysicsSandboxCudaVelocityEvaluator{false, true, {0, 1, 0}, 0.25});
    // The first switch is off and the second on, which sets just the bit of value 2.
    EXPECT_EQ(velocity.optionFlags, 2u);
    EXPECT_EQ(velocity.values[1], 1.0);
    EXPECT_EQ(velocity.values[3], 0.25);
    PhysicsSandboxCudaVolumeEntryEvaluator volume;
    volume.maximum = {4, 5, 6};
    EXPECT_EQ(ConvertCudaSearchEvaluator(volume).values[5], 6.0);
    EXPECT_EQ(ConvertCudaSearchEvaluator(PhysicsSandboxCudaFinishTimeEvaluator{}).kind,
              sim::CudaSearchEvaluatorKind::FinishTime);
}

TEST(CudaSearchSessionRequest, InputsCrossBothWaysUnchanged)
{
    PhysicsSandboxInputEvent steer;
    steer.timeMs = -20;
    steer.action = PhysicsSandboxInputAction::Steer;
    steer.value.kind = PhysicsSandboxInputValueKind::Analog;
    // Negative times and negative steering must survive the trip, so neither may pass through an
    // unsigned conversion that loses the sign.
    steer.value.analog = -65536;
    PhysicsSandboxInputEvent brake;
    brake.timeMs = 30;
    brake.action = PhysicsSandboxInputAction::Brake;
    brake.value.kind = PhysicsSandboxInputValueKind::Switch;
    brake.value.switchState = PhysicsSandboxSwitchState::NonCanonicalActive;
    for (const PhysicsSandboxInputEvent& event : {steer, brake}) {
        const sim::CudaSearchInputEvent device = ToCudaSearchInput(event);
        EXPECT_EQ(device.action, static_cast<std::uint32_t>(event.action));
        const PhysicsSandboxInputEvent back = FromCudaSearchInput(device);
        EXPECT_EQ(back.timeMs, event.timeMs);
        EXPECT_EQ(back.action, event.action);
        // The member that an event's kind does not use is compared as well, so it has to come back
        // with its default.
        EXPECT_EQ(back.value.kind, event.value.kind);
        EXPECT_EQ(back.value.analog, event.value.analog);
        EXPECT_EQ(back.value.switchState, event.value.switchState);
    }
    // The non-canonical state keeps its own number and is not reduced to a plain on or off.
    EXPECT_EQ(ToCudaSearchInput(brake).value, 2);
}

}  // namespace cuda_search_session_request_test
