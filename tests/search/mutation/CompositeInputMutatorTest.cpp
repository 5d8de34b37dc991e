/*
 * Tests the mutator that runs several passes over one input list and returns either a full list or
 * just the events of a window. The full list is the reference: applying a returned window to the
 * base has to give the same candidate. The remaining tests fix the union of the pass windows, the
 * cases that fall back to a full list, the reuse of prepared data by revision, and the random
 * stream each pass receives.
 */
#include "search/mutation/CompositeInputMutator.h"

#include "search/MutationFixtures.h"
#include "search/SearchTestSupport.h"
#include "search/mutators/RandomSteeringMutator.h"
#include "search/registry/RegistrationSettings.h"
#include "search/registry/SearchRegistries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace quenwick {
namespace composite_input_mutator_test {

using test::ContextFor;
using test::Press;
using test::RichDrive;
using test::Steer;
using test::With;

// Lays the changes over the registered defaults, so a test names only the settings it varies. The
// id must be a registered one, because the lookup result is dereferenced at once.
std::unique_ptr<InputMutator> Mutator(const std::string& id, const SettingsMap& changes = {})
{
    const InputMutatorRegistration& registration = *FindInputMutator(id);
    SettingsMap settings = registration.defaultSettings;
    for (const auto& [key, value] : changes) {
        settings[key] = value;
    }
    return CreateMutatorFromRegistration(registration, settings, 10);
}

CompositeInputMutator Pipeline(std::vector<std::unique_ptr<InputMutator>> passes)
{
    return CompositeInputMutator(std::move(passes));
}

// The passes are move-only and cannot go through an initializer list, so each is moved in with
// push_back. The fold runs from left to right, which keeps the passes in argument order.
template <class... Passes>
CompositeInputMutator PipelineOf(Passes... passes)
{
    std::vector<std::unique_ptr<InputMutator>> list;
    (list.push_back(std::move(passes)), ...);
    return CompositeInputMutator(std::move(list));
}

TEST(CompositeInputMutator, AnEmptyPipelineNormalisesTheBaseFromTheBoundary)
{
    CompositeInputMutator empty = Pipeline({});
    EXPECT_EQ(empty.EarliestMutationTimeMs(), 0);
    EXPECT_EQ(empty.MutationWindow().minimumTimeMs, 0);
    EXPECT_EQ(empty.MutationWindow().maximumTimeMs, 0);

    const InputEventList canonical = RichDrive();
    // A window is requested, but a pipeline without passes has none to give and returns the list
    // itself.
    const InputMutation same = empty.Mutate(ContextFor(canonical, 0, 10, true));
    EXPECT_FALSE(same.window);
    EXPECT_EQ(same.events, canonical);
    EXPECT_EQ(same.mutationCount, 0u);

    // With the boundary at 10, the event at 8 keeps its time, while 25 is rounded down to the
    // whole tick 20. The reported count is 3, the size of the list, although only one event gets a
    // new time.
    const InputEventList unsorted{Steer(500, 1), Steer(25, 2), Steer(8, 3)};
    const InputMutation normalised = empty.Mutate(ContextFor(unsorted, 0, 10));
    EXPECT_EQ(normalised.events, (InputEventList{Steer(8, 3), Steer(20, 2), Steer(500, 1)}));
    EXPECT_EQ(normalised.mutationCount, 3u);
}

TEST(CompositeInputMutator, ItsWindowIsTheUnionOfThePasses)
{
    // Each limit in the settings lies one tick below the mutation time it stands for: 1000 to 2990
    // becomes 1010 to 3000, and 1990 to 5990 becomes 2000 to 6000. The union runs from 1010 to
    // 6000.
    CompositeInputMutator pipeline =
        PipelineOf(Mutator("random-steering", {{"minTimeMs", "1000"}, {"maxTimeMs", "2990"}}),
                   Mutator("input-deletion", {{"minTimeMs", "1990"}, {"maxTimeMs", "5990"}}));
    EXPECT_EQ(pipeline.MutationWindow().minimumTimeMs, 1010);
    EXPECT_EQ(pipeline.MutationWindow().maximumTimeMs, 6000);
    EXPECT_EQ(pipeline.EarliestMutationTimeMs(), 1010);
}

TEST(CompositeInputMutator, NothingIsMutableAfterABoundaryPastTheWindow)
{
    CompositeInputMutator pipeline = PipelineOf(Mutator("random-steering"));
    const InputEventList base = RichDrive();
    // The boundary 6010 is one tick past the default window's end at 6000. The result has neither
    // events nor a window and a count of 0, which means that there was nothing to mutate, not that
    // the drive is empty.
    const InputMutation mutation = pipeline.Mutate(ContextFor(base, 3, 6010, true));
    EXPECT_TRUE(mutation.events.empty());
    EXPECT_FALSE(mutation.window);
    EXPECT_EQ(mutation.mutationCount, 0u);
}

TEST(CompositeInputMutator, ANonCanonicalBaseTakesTheFullListPath)
{
    CompositeInputMutator pipeline = PipelineOf(Mutator("random-steering"));
    InputEventList base = RichDrive();
    // A repeated event breaks the canonical form. The window is requested all the same, and the
    // pipeline answers with a normalised full list.
    base.insert(base.begin() + 40, base[40]);
    const InputMutation mutation = pipeline.Mutate(ContextFor(base, 3, 10, true));
    EXPECT_FALSE(mutation.window);
    EXPECT_FALSE(mutation.events.empty());
    EXPECT_TRUE(IsNormalizedInputEventList(mutation.events, 10));
}

TEST(CompositeInputMutator, TheWindowBaseIsRebuiltWhenTheRevisionChanges)
{
    CompositeInputMutator pipeline = PipelineOf(Mutator("random-steering"));
    InputEventList base = RichDrive();
    const InputMutation first = pipeline.Mutate(ContextFor(base, 3, 10, true, 0));
    ASSERT_TRUE(first.window);

    // New content behind the same address: the revision tells.
    const auto at1000 = std::find(base.begin(), base.end(), Steer(1000, 27000));
    ASSERT_NE(at1000, base.end());
    // The new event at 1020 falls inside the mutable window, so it must show in the result once
    // the base is read again. The vector object keeps its address even if its storage moves.
    base.insert(at1000 + 1, Steer(1020, 5));
    // With the revision still 0 the prepared base is reused and the old window comes back. Whoever
    // changes the base in place has to raise the revision, or the change is missed.
    const InputMutation stale = pipeline.Mutate(ContextFor(base, 3, 10, true, 0));
    const InputMutation fresh = pipeline.Mutate(ContextFor(base, 3, 10, true, 1));
    ASSERT_TRUE(stale.window && fresh.window);
    EXPECT_EQ(stale.window->events, first.window->events);
    EXPECT_NE(fresh.window->events, first.window->events);
}

// The window path is the fast form of the full-list path: for every
// mutator, alone or chained, both give the same candidate and count.
TEST(CompositeInputMutator, TheWindowPathGivesTheFullListPathsCandidate)
{
    // The single pipelines test each mutator alone; the last chains all five with windows that
    // overlap only in part, so passes must read what earlier ones wrote.
    const std::vector<std::vector<std::pair<std::string, SettingsMap>>> pipelines = {
        {{"random-steering", {}}},
        {{"existing-event-perturbation", {{"maxTimeShiftMs", "300"}, {"maxCount", "6"}}}},
        {{"smooth-steering", {{"deformationCount", "3"}}}},
        {{"input-insertion", {{"accelerateEnabled", "true"}, {"brakeEnabled", "true"}, {"steerMode", "absolute"}}}},
        {{"input-deletion", {{"accelerateEnabled", "true"}, {"brakeEnabled", "true"}, {"steerMaxCount", "5"}}}},
        {{"random-steering", {{"minTimeMs", "3000"}, {"maxTimeMs", "3490"}}},
         {"existing-event-perturbation", {{"minTimeMs", "1500"}, {"maxTimeMs", "2490"}}},
         {"input-insertion", {{"minTimeMs", "4000"}, {"brakeEnabled", "true"}}},
         {"smooth-steering", {{"minTimeMs", "2000"}, {"maxTimeMs", "4990"}}},
         {"input-deletion", {{"minTimeMs", "1000"}, {"accelerateEnabled", "true"}}}},
    };
    const InputEventList base = RichDrive();
    for (std::size_t p = 0; p < pipelines.size(); ++p) {
        // Each path gets its own mutators, so nothing cached by one can hide a difference in the
        // other.
        std::vector<std::unique_ptr<InputMutator>> windowPasses;
        std::vector<std::unique_ptr<InputMutator>> fullPasses;
        for (const auto& [id, changes] : pipelines[p]) {
            windowPasses.push_back(Mutator(id, changes));
            fullPasses.push_back(Mutator(id, changes));
        }
        CompositeInputMutator windowed(std::move(windowPasses));
        CompositeInputMutator full(std::move(fullPasses));
        // For a pipeline that starts at 1010 these boundaries lie before the window, on its first
        // tick and inside it.
        for (const std::int64_t boundary : {10, 1010, 2500}) {
            for (std::uint64_t index = 0; index < 40; ++index) {
                SCOPED_TRACE("pipeline " + std::to_string(p) + ", boundary " + std::to_string(boundary) +
                             ", iteration " + std::to_string(index));
                const InputMutation viaWindow = windowed.Mutate(ContextFor(base, index, boundary, true));
                const InputMutation viaList = full.Mutate(ContextFor(base, index, boundary, false));
                ASSERT_TRUE(viaWindow.window);
                EXPECT_TRUE(viaWindow.events.empty());
                EXPECT_FALSE(viaList.window);
                EXPECT_EQ(ApplyInputWindow(base, *viaWindow.window), viaList.events);
                EXPECT_EQ(viaWindow.mutationCount, viaList.mutationCount);
                // The window starts at the later of the two: for a pipeline from 1010, boundary 10
                // gives 1010 and boundary 2500 gives 2500.
                EXPECT_EQ(viaWindow.window->minimumTimeMs, std::max(windowed.MutationWindow().minimumTimeMs, boundary));
            }
        }
    }
}

TEST(CompositeInputMutator, EachPassDrawsFromItsOwnStream)
{
    const InputEventList base{Press(InputAction::Accelerate, 0), Steer(2000, 0)};
    CompositeInputMutator twice = PipelineOf(Mutator("random-steering"), Mutator("random-steering"));
    CompositeInputMutator once = PipelineOf(Mutator("random-steering"));
    const InputMutation both = twice.Mutate(ContextFor(base, 0));
    const InputMutation single = once.Mutate(ContextFor(base, 0));

    // The second pass redraws what the first drew, with stream 1.
    RandomSteeringMutator alone({1010, 6000, 1179926867});
    // Rebuilds the second pass by hand: its base is the output of the first pass, and its stream
    // is its position in the pipeline.
    InputMutationContext second = ContextFor(single.events, 0);
    second.stream = 1;
    EXPECT_EQ(both.events, alone.Mutate(second).events);
    // Guards against both passes drawing the same numbers, in which case the second would merely
    // repeat the first.
    EXPECT_NE(both.events, single.events);
    // The caller's stream is not passed on.
    InputMutationContext shifted = ContextFor(base, 0);
    // The pipeline sets the stream from the pass position, so the 5 given here has no effect.
    shifted.stream = 5;
    EXPECT_EQ(once.Mutate(shifted).events, single.events);
}

}  // namespace composite_input_mutator_test
}  // namespace quenwick
