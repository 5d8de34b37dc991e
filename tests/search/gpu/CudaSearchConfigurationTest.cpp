/*
 * Checks the translation of the search's text settings into the typed structures the CUDA sandbox
 * takes. Pass builds a component from its default settings plus a few overrides.
 * BuildCudaModifierConfigurations turns a pipeline of mutators into a list of variants, and
 * BuildCudaEvaluatorTarget turns one evaluator into a single variant. Both also take the tick
 * duration in milliseconds and throw std::invalid_argument for what they cannot translate, which
 * Refusal captures as text.
 */
#include "search/gpu/CudaSearchConfiguration.h"

#include "search/mutators/ExistingEventPerturbationMutator.h"
#include "search/mutators/InputDeletionMutator.h"
#include "search/mutators/InputInsertionMutator.h"
#include "search/mutators/RandomSteeringMutator.h"
#include "search/mutators/SmoothSteeringMutator.h"
#include "search/targets/CustomVolumeEntryTarget.h"
#include "search/targets/PointTarget.h"
#include "search/targets/PoseTarget.h"
#include "search/targets/VelocityTarget.h"
#include "search/targets/VolumeEntryTarget.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <variant>

namespace cuda_search_configuration_test {

using namespace quenwick;
using namespace vantorel::experimental;

// The settings are taken by value and overrides are written last, so a change replaces the default
// of the same key and the caller's map is left alone.
SearchComponentConfiguration Pass(std::string id, SettingsMap settings,
                                  std::initializer_list<std::pair<const char*, const char*>> changes = {})
{
    for (const auto& [key, value] : changes) {
        settings[key] = value;
    }
    return {std::move(id), std::move(settings)};
}

// Only std::invalid_argument is turned into text; another exception type escapes and fails the
// test. If nothing is thrown, the returned text matches no expected message, so a missing refusal
// fails as well.
std::string Refusal(const std::function<void()>& build)
{
    try {
        build();
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    return "no exception";
}

TEST(CudaSearchConfiguration, EveryMutatorsDefaultsConvertInPipelineOrder)
{
    const std::vector<SearchComponentConfiguration> pipeline{
        Pass("input-deletion", InputDeletionMutator::DefaultSettings()),
        Pass("random-steering", RandomSteeringMutator::DefaultSettings()),
        Pass("existing-event-perturbation", ExistingEventPerturbationMutator::DefaultSettings()),
        Pass("smooth-steering", SmoothSteeringMutator::DefaultSettings()),
        Pass("input-insertion", InputInsertionMutator::DefaultSettings()),
    };
    const auto modifiers = BuildCudaModifierConfigurations(pipeline, 10);
    ASSERT_EQ(modifiers.size(), 5u);
    // These are positions in the modifier variant, not in the pipeline: deletion is alternative 4
    // although it comes first here. Reordering the variant's alternatives would break this table
    // even if the conversion still worked.
    const std::size_t kinds[] = {4, 0, 1, 2, 3};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(modifiers[i].index(), kinds[i]) << i;
    }
}

TEST(CudaSearchConfiguration, TheWindowMovesOneTickOntoTheInputTimeline)
{
    const auto modifiers = BuildCudaModifierConfigurations(
        {Pass("random-steering", RandomSteeringMutator::DefaultSettings(),
              {{"minTimeMs", "1000"}, {"maxTimeMs", "5990"}, {"seed", "7"}})},
        10);
    // Both ends gain one 10 ms tick: 1000 becomes 1010 and 5990 becomes 6000. The reference points
    // into the modifiers vector, which therefore has to stay alive in a local.
    const auto& window = std::get<PhysicsSandboxCudaRandomSteeringModifier>(modifiers.at(0)).window;
    EXPECT_EQ(window.minimumTimeMs, 1010);
    EXPECT_EQ(window.maximumTimeMs, 6000);
    EXPECT_EQ(window.seed, 7u);
}

TEST(CudaSearchConfiguration, AnalogFractionsRoundHalfAwayFromZeroAndModesAreExact)
{
    // Full steering, 1.0, is 65,536 units, so 0.5 gives 32,768. For -0.15 the product is -9830.4,
    // which becomes -9830, and the sign is kept.
    const struct {
        const char* fraction;
        std::int32_t analog;
    } fractions[] = {{"-0.15", -9830}, {"0.5", 32768}, {"1", 65536}, {"-1", -65536}};
    for (const auto& f : fractions) {
        const auto modifiers = BuildCudaModifierConfigurations(
            {Pass("existing-event-perturbation", ExistingEventPerturbationMutator::DefaultSettings(),
                  {{"steerDeltaMin", f.fraction}, {"steerMode", "delta"}})},
            10);
        const auto& modifier = std::get<PhysicsSandboxCudaExistingEventModifier>(modifiers.at(0));
        EXPECT_EQ(modifier.steeringDeltaMinimum, f.analog) << f.fraction;
        EXPECT_FALSE(modifier.absoluteSteering);
    }
    // Switches are accepted both as words and as digits, so "true" turns one toggle on and "0"
    // turns the other off.
    const auto absolute = BuildCudaModifierConfigurations(
        {Pass("existing-event-perturbation", ExistingEventPerturbationMutator::DefaultSettings(),
              {{"steerMode", "absolute"}, {"toggleBrake", "true"}, {"toggleAccelerate", "0"}})},
        10);
    const auto& modifier = std::get<PhysicsSandboxCudaExistingEventModifier>(absolute.at(0));
    EXPECT_TRUE(modifier.absoluteSteering);
    EXPECT_TRUE(modifier.toggleBrake);
    EXPECT_FALSE(modifier.toggleAccelerate);

    const auto offset = BuildCudaModifierConfigurations(
        {Pass("input-insertion", InputInsertionMutator::DefaultSettings(), {{"steerMode", "offset"}})}, 10);
    EXPECT_TRUE(std::get<PhysicsSandboxCudaInputInsertionModifier>(offset.at(0)).steeringOffset);
}

TEST(CudaSearchConfiguration, ADisabledChannelKeepsItsCount)
{
    const auto modifiers = BuildCudaModifierConfigurations(
        {Pass("input-deletion", InputDeletionMutator::DefaultSettings(),
              {{"brakeEnabled", "false"}, {"brakeMaxCount", "3"}})},
        10);
    // Turning the channel off must not reset its maximum to zero; the two settings are carried
    // over separately.
    const auto& brake = std::get<PhysicsSandboxCudaInputDeletionModifier>(modifiers.at(0)).brake;
    EXPECT_FALSE(brake.enabled);
    EXPECT_EQ(brake.maximumCount, 3u);
}

TEST(CudaSearchConfiguration, WhatTheDeviceCannotRunIsRefused)
{
    EXPECT_EQ(Refusal([] { BuildCudaModifierConfigurations({Pass("shuffle", {})}, 10); }),
              "CUDA does not support modifier: shuffle");
    // A tick duration of zero is refused by both builders, but with different messages: the
    // modifier path reports the failed timeline shift, the evaluator path names the tick itself.
    EXPECT_EQ(Refusal([] {
                  BuildCudaModifierConfigurations({Pass("random-steering", RandomSteeringMutator::DefaultSettings())},
                                                  0);
              }),
              "CUDA configuration timeline translation failed");
    EXPECT_EQ(Refusal([] {
                  BuildCudaEvaluatorTarget(
                      Pass("custom-volume-entry-time", CustomVolumeEntryEvaluator::DefaultSettings()), 10);
              }),
              "CUDA does not support evaluator: custom-volume-entry-time");
    EXPECT_EQ(Refusal([] { BuildCudaEvaluatorTarget(Pass("velocity", VelocityEvaluator::DefaultSettings()), 0); }),
              "CUDA evaluator tick duration must be greater than zero");
}

TEST(CudaSearchConfiguration, TargetsTakeTheirCpuValues)
{
    const auto zero = BuildCudaEvaluatorTarget(
        Pass("velocity", VelocityEvaluator::DefaultSettings(),
             {{"directionX", "0"}, {"directionY", "0"}, {"directionZ", "0"}, {"mode", "total"}}),
        10);
    // A zero direction has no length to divide by, so normalizing it blindly would give NaN. It
    // has to come through as plain zeros, here in total mode.
    const auto& still = std::get<PhysicsSandboxCudaVelocityEvaluator>(zero);
    EXPECT_EQ(still.direction.x, 0.0);
    EXPECT_EQ(still.direction.y, 0.0);
    const auto up = BuildCudaEvaluatorTarget(
        Pass("velocity", VelocityEvaluator::DefaultSettings(),
             {{"directionX", "0"}, {"directionY", "2"}, {"directionZ", "0"}, {"mode", "projected"}}),
        10);
    // The direction is normalized on the way: (0, 2, 0) has length 2, so y becomes 1.
    const auto& projected = std::get<PhysicsSandboxCudaVelocityEvaluator>(up);
    EXPECT_TRUE(projected.projected);
    EXPECT_EQ(projected.direction.y, 1.0);

    // Here std::get is applied to a temporary variant, so the result is held by value; a reference
    // would dangle after the statement. The default box reaches from -5 to 5 on the checked axes.
    const auto box = std::get<PhysicsSandboxCudaVolumeEntryEvaluator>(
        BuildCudaEvaluatorTarget(Pass("volume-entry-time", VolumeEntryEvaluator::DefaultSettings()), 10));
    EXPECT_EQ(box.minimum.x, -5.0);
    EXPECT_EQ(box.maximum.z, 5.0);

    const auto pose = std::get<PhysicsSandboxCudaPoseEvaluator>(
        BuildCudaEvaluatorTarget(Pass("pose-target", PoseEvaluator::DefaultSettings()), 10));
    EXPECT_EQ(pose.targetPosition.x, 0.0);
    EXPECT_EQ(pose.targetRotationW, 1.0);
    EXPECT_EQ(pose.rotationWeight, 0.5);

    const auto point = std::get<PhysicsSandboxCudaPointEvaluator>(
        BuildCudaEvaluatorTarget(Pass("point-target", PointEvaluator::DefaultSettings(), {{"y", "-2.5"}}), 10));
    EXPECT_EQ(point.target.y, -2.5);

    // Only the variant's position is compared, so no settings are needed. Both finish-time
    // evaluators share alternative 5, which means that the index alone cannot tell them apart.
    EXPECT_EQ(BuildCudaEvaluatorTarget(Pass("stunt-points", {}), 10).index(), 4u);
    EXPECT_EQ(BuildCudaEvaluatorTarget(Pass("precise-finish-time", {}), 10).index(), 5u);
    EXPECT_EQ(BuildCudaEvaluatorTarget(Pass("finish-time", {}), 10).index(), 5u);
}

}  // namespace cuda_search_configuration_test
