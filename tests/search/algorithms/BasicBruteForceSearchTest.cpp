/*
 * Runs the basic search loop on a real sandbox, with a mutator and a target scripted by each test,
 * and checks which candidate it returns and how it counts the work. The loop first scores the
 * unmodified baseline over the plan, then asks the mutator for one candidate per iteration, up to
 * the limit in the run control. The fixture's sandbox is shared state that a run moves, so a test
 * that compares two runs reloads it in between. The later tests cover shared incumbents,
 * conditions, refused setups, time limits and cancellation.
 */
#include "search/algorithms/BasicBruteForceSearch.h"

#include "inputs/InputEvents.h"
#include "search/SearchGame.h"
#include "search/algorithms/ScriptedComponents.h"
#include "search/records/SearchCancelled.h"
#include "search/run/SameStateView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace quenwick::test {
namespace basic_brute_force_search_test {

using vantorel::experimental::PhysicsSandbox;

// Lies on the 10 ms grid, as the loop demands, and is the start of the default plan. A plan from
// 1010 to 2000 therefore holds (2000 - 1010) / 10 + 1 = 100 ticks, the count several tests expect.
constexpr std::int64_t kEarliestMs = 1010;

// The loop on a loaded sandbox of the game with the wobbly drive.
class BasicBruteForceSearchTest : public ::testing::Test {
protected:
    SearchResult Run(InputMutator& mutator, const IterationEvaluator& evaluator, const SearchRunControl* control,
                     bool autoPromoteBest = false, const ConditionProgram* condition = nullptr)
    {
        // Tick and horizon are fixed at 10 ms and 6000 ms, so a plan used through this helper must
        // lie on that grid and end by 6000.
        const SearchExecutionContext context{sandbox_, 10, mutator, evaluator, control, 6000, condition, 0.0, {}, {}};
        return BasicBruteForceSearch({autoPromoteBest}).Run(context);
    }

    // Turns the exception into its message, so that a table of cases can compare plain strings. A
    // run that ends normally gives "no failure", which matches no expected message and so fails
    // the case.
    std::string Failure(InputMutator& mutator, const IterationEvaluator& evaluator, const SearchRunControl* control,
                        std::uint32_t tickMs = 10)
    {
        const SearchExecutionContext context{sandbox_, tickMs, mutator, evaluator, control, 6000, nullptr, 0.0, {}, {}};
        try {
            BasicBruteForceSearch({false}).Run(context);
        } catch (const std::exception& error) {
            return error.what();
        }
        return "no failure";
    }

    // Built anew for each test, since the fixture object is; within one test the state left by a
    // run carries over.
    PhysicsSandbox sandbox_ = LoadedSandbox(GameRequest(kWobblyDrive));
};

// The list without its first steering event at or after the boundary.
InputEventList WithoutOneSteer(const InputEventList& base, std::int64_t fromMs)
{
    InputEventList events = base;
    const auto found = std::find_if(events.begin(), events.end(), [&](const InputEvent& event) {
        return event.action == InputAction::Steer && event.timeMs >= fromMs;
    });
    // With no such event the copy comes back unchanged, and dereferencing or erasing the end
    // iterator is avoided.
    if (found != events.end()) {
        events.erase(found);
    }
    return events;
}

InputMutation Unchanged(const InputMutationContext&)
{
    // An empty mutation stands for "same as the base": the loop counts the iteration but does not
    // simulate it, so evaluation counts in these tests come from the baseline alone.
    return {};
}

ScriptedEvaluator SpeedTarget(EvaluationPlan plan = {1010, 2000})
{
    // The score is the speed along z, which rises during the baseline drive, so the last tick of
    // the plan is the best one.
    return ScriptedEvaluator(plan, [](const StateView& view) { return ScoreOf(static_cast<double>(view.car.linearSpeed.z), view); });
}

TEST_F(BasicBruteForceSearchTest, TheBaselineIsTheResultWhenNoIterationRuns)
{
    ScriptedMutator mutator(kEarliestMs, Unchanged);
    const ScriptedEvaluator target = SpeedTarget();
    SearchRunControl limited = Limited(0);
    SearchRunControl stopped;
    stopped.stopRequested = [] { return true; };
    // Two ways to run no iteration: a limit of zero, and a stop request that is already set. Both
    // must still return the scored baseline and not throw, unlike a cancellation.
    for (const SearchRunControl* control : {&limited, &stopped}) {
        // The previous run leaves the sandbox at its best tick, so the second control needs a
        // freshly loaded one to start from the same state.
        sandbox_ = LoadedSandbox(GameRequest(kWobblyDrive));
        const InputEventList baseline = sandbox_.ReadInputs().Value();
        const SearchResult result = Run(mutator, target, control);
        EXPECT_FALSE(result.fromIteration);
        EXPECT_FALSE(result.iterationIndex);
        EXPECT_EQ(result.iterationCount, 0u);
        EXPECT_EQ(result.improvementCount, 0u);
        // Every tick of the plan was scored; the car gains speed, so the
        // best is the last one, and the sandbox stands there.
        EXPECT_EQ(result.evaluationCount, 100u);
        EXPECT_EQ(result.view.timeMs, 2000u);
        EXPECT_EQ(result.inputs, baseline);
        EXPECT_TRUE(SameStateView(sandbox_.ReadState().Value(), result.view));
        EXPECT_TRUE(SameStateView(result.state.View(), result.view));
    }
}

TEST_F(BasicBruteForceSearchTest, AnEqualScoreWinsOnlyWithFewerInputEvents)
{
    // Index 0 adds an event, 1 changes one, 2 removes one, 3 removes another.
    ScriptedMutator mutator(kEarliestMs, [](const InputMutationContext& context) {
        // Promotion is off in this test, so the base stays the baseline for each index and the
        // edits do not add up.
        InputEventList events = *context.baseEvents;
        switch (context.iterationIndex) {
        case 0:
            events.push_back(Steer(5000, 1));
            break;
        case 1:
            // Changes a value but not the number of events, so this candidate differs from the
            // baseline yet ties with it on both score and size.
            events.back().value.analog += 1;
            break;
        case 2:
            events = WithoutOneSteer(events, 1010);
            break;
        default:
            // Also one event shorter than the baseline, but by now index 2 is the incumbent with
            // the same size, so this is a tie and the result stays at index 2.
            events = WithoutOneSteer(events, 2000);
            break;
        }
        return ListMutation(std::move(events), *context.baseEvents);
    });
    // A constant score on a single tick makes each comparison a tie, which leaves the number of
    // events to decide. The evaluations are one for the baseline and one for each of four
    // candidates, five in all.
    const ScriptedEvaluator flat({1010, 1010}, [](const StateView& view) { return ScoreOf(1.0, view); });
    const InputEventList baseline = sandbox_.ReadInputs().Value();
    SearchRunControl control = Limited(4);
    const SearchResult result = Run(mutator, flat, &control);
    EXPECT_TRUE(result.fromIteration);
    EXPECT_EQ(result.iterationIndex, 2u);
    EXPECT_EQ(result.improvementCount, 1u);
    EXPECT_EQ(result.inputs.size(), baseline.size() - 1);
    // A plan of one tick scores one tick per candidate.
    EXPECT_EQ(result.evaluationCount, 5u);
}

TEST_F(BasicBruteForceSearchTest, AnUnchangedCandidateCountsAsAnIterationButIsNotSimulated)
{
    ScriptedMutator mutator(kEarliestMs, Unchanged);
    const ScriptedEvaluator target = SpeedTarget();
    SearchRunControl control = Limited(3);
    const SearchResult result = Run(mutator, target, &control);
    EXPECT_EQ(result.iterationCount, 3u);
    // The 100 evaluations are the baseline's own; three simulated candidates would have made it
    // 400.
    EXPECT_EQ(result.evaluationCount, 100u);
    EXPECT_EQ(result.totalMutationCount, 0u);
    EXPECT_FALSE(result.fromIteration);
}

// Each candidate steers further right at the boundary than its base does;
// the target prefers the steering of the first observed tick.
InputMutation SteerFurther(const InputMutationContext& context)
{
    InputEventList events = *context.baseEvents;
    // The steering value is read while the argument is built, before the new event is in the list,
    // so the step of 1000 is added to what the base steers at the boundary.
    events.push_back(Steer(static_cast<std::int32_t>(context.mutableBoundaryMs),
                           SteeringValueAt(events, context.mutableBoundaryMs) + 1000));
    // The event was appended at the end, out of time order, so the list has to be normalized
    // before it is handed back.
    NormalizeInputEvents(events, context.tickDurationMs);
    return ListMutation(std::move(events), *context.baseEvents);
}

TEST_F(BasicBruteForceSearchTest, PromotedImprovementsCompoundAndCountChangesAgainstTheBaseline)
{
    ScriptedMutator mutator(kEarliestMs, SteerFurther);
    const ScriptedEvaluator steering({1010, 1010}, [](const StateView& view) { return ScoreOf(static_cast<double>(view.steering), view); });
    SearchRunControl control = Limited(3);
    // Read before the first run, because that run changes the sandbox.
    const std::int32_t baseSteer = SteeringValueAt(sandbox_.ReadInputs().Value(), kEarliestMs);

    // With promotion each winner becomes the next base, so three iterations climb 1000 each to
    // +3000 and the last index, 2, wins. The mutation count is still 1, because the final list is
    // compared with the baseline and differs there in a single steering change.
    const SearchResult promoted = Run(mutator, steering, &control, true);
    EXPECT_EQ(SteeringValueAt(promoted.inputs, kEarliestMs), baseSteer + 3000);
    EXPECT_EQ(promoted.improvementCount, 3u);
    EXPECT_EQ(promoted.iterationIndex, 2u);
    EXPECT_EQ(promoted.mutationCount, 1u);

    sandbox_ = LoadedSandbox(GameRequest(kWobblyDrive));
    // Without promotion the three candidates are all built from the baseline and reach the same
    // +1000. The first one wins, and the later two tie in score and size, so there is one
    // improvement, at index 0.
    const SearchResult kept = Run(mutator, steering, &control, false);
    EXPECT_EQ(SteeringValueAt(kept.inputs, kEarliestMs), baseSteer + 1000);
    EXPECT_EQ(kept.iterationIndex, 0u);
    EXPECT_EQ(kept.improvementCount, 1u);
}

TEST_F(BasicBruteForceSearchTest, APromotingLoopAdoptsTheSharedIncumbent)
{
    ScriptedMutator mutator(kEarliestMs, SteerFurther);
    const ScriptedEvaluator steering({1010, 1010}, [](const StateView& view) { return ScoreOf(static_cast<double>(view.steering), view); });
    InputEventList shared = sandbox_.ReadInputs().Value();
    shared.push_back(Steer(static_cast<std::int32_t>(kEarliestMs), 50000));
    NormalizeInputEvents(shared, 10);
    SearchRunControl control = Limited(2);
    // Offers the same list at each call. The lambda refers to the local list, which lives until
    // after the run.
    control.sharedIncumbentInputs = [&] { return std::optional<InputEventList>(shared); };
    const SearchResult result = Run(mutator, steering, &control, true);
    // The shared 50000 plus one step of 1000. Index 1 shows that the second iteration is the one
    // built on the shared list; two steps on top of it would have given 52000.
    EXPECT_EQ(SteeringValueAt(result.inputs, kEarliestMs), 51000);
    EXPECT_EQ(result.iterationIndex, 1u);
}

TEST_F(BasicBruteForceSearchTest, ARejectingConditionLeavesNothingToReturn)
{
    ScriptedMutator mutator(kEarliestMs, SteerFurther);
    const ScriptedEvaluator target = SpeedTarget();
    // Postfix for 1 > 2, which is false on each tick, so not even the baseline qualifies as a
    // result.
    const ConditionProgram never{{ConditionConstant(1.0), ConditionConstant(2.0),
                                  ConditionOperation(CudaSearchConditionOpcode::Greater)}};
    SearchRunControl control = Limited(2);
    // The inner handler checks the message and then rethrows, so that the outer macro still sees
    // the exception and checks its type. Without the rethrow the outer check would fail.
    EXPECT_THROW(
        {
            try {
                Run(mutator, target, &control, false, &never);
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "no iteration satisfied the selected evaluation target");
                throw;
            }
        },
        std::runtime_error);
}

TEST_F(BasicBruteForceSearchTest, RefusesWhatCannotRun)
{
    SearchRunControl noStride;
    noStride.iterationIndexStride = 0;
    const ScriptedEvaluator target = SpeedTarget();
    // Each of these three plans breaks one rule: this one starts before the mutation time of 1010,
    // the next ends after the horizon of 6000, and the third ends off the 10 ms grid.
    const ScriptedEvaluator early = SpeedTarget({1000, 2000});
    const ScriptedEvaluator late = SpeedTarget({1010, 6010});
    const ScriptedEvaluator offGrid = SpeedTarget({1010, 2005});
    struct Case {
        std::int64_t earliestMs;
        const ScriptedEvaluator* target;
        const SearchRunControl* control;
        std::uint32_t tickMs;
        std::string expected;
    };
    // The first whole tick is a bound and a grid at once: time 0 is too early, and 1015 is late
    // enough but falls between two ticks.
    const std::vector<Case> cases = {
        {kEarliestMs, &target, nullptr, 0, "tick duration must be greater than zero"},
        {0, &target, nullptr, 10, "modifier pipeline must begin on or after the first whole tick"},
        {1015, &target, nullptr, 10, "modifier pipeline must begin on or after the first whole tick"},
        {kEarliestMs, &early, nullptr, 10,
         "evaluation target returned an invalid observation plan: mutation=1010 start=1000 end=2000 Simulation "
         "horizon=6000"},
        {kEarliestMs, &late, nullptr, 10,
         "evaluation target returned an invalid observation plan: mutation=1010 start=1010 end=6010 Simulation "
         "horizon=6000"},
        {kEarliestMs, &offGrid, nullptr, 10,
         "evaluation target returned an invalid observation plan: mutation=1010 start=1010 end=2005 Simulation "
         "horizon=6000"},
        {kEarliestMs, &target, &noStride, 10, "iteration index stride must be greater than zero"},
    };
    for (const Case& c : cases) {
        ScriptedMutator mutator(c.earliestMs, Unchanged);
        EXPECT_EQ(Failure(mutator, *c.target, c.control, c.tickMs), c.expected);
    }
}

TEST_F(BasicBruteForceSearchTest, APipelineBeyondTheHorizonIsEvaluatedFromTheHorizon)
{
    ScriptedMutator mutator(7000, Unchanged);
    // The plan starts before the mutation time of 7000, which is accepted here because the horizon
    // of 6000 caps the required start. The single evaluation is the baseline's, as the one
    // iteration changes nothing.
    const ScriptedEvaluator last = SpeedTarget({6000, 6000});
    SearchRunControl control = Limited(1);
    const SearchResult result = Run(mutator, last, &control);
    EXPECT_EQ(result.view.timeMs, 6000u);
    EXPECT_EQ(result.evaluationCount, 1u);
}

TEST_F(BasicBruteForceSearchTest, TheEvaluationEndLimitShortensThePlan)
{
    ScriptedMutator mutator(kEarliestMs, Unchanged);
    const ScriptedEvaluator target = SpeedTarget();
    SearchRunControl control = Limited(0);
    control.evaluationEndLimitMs = 1500;
    const SearchResult result = Run(mutator, target, &control);
    // The limit cuts the plan to 1010 through 1500, which is (1500 - 1010) / 10 + 1 = 50 ticks,
    // and the best is again the last one.
    EXPECT_EQ(result.evaluationCount, 50u);
    EXPECT_EQ(result.view.timeMs, 1500u);
}

TEST_F(BasicBruteForceSearchTest, CancellationAndAnAbortedStartUpThrowSearchCancelled)
{
    ScriptedMutator mutator(kEarliestMs, SteerFurther);
    const ScriptedEvaluator target = SpeedTarget();
    SearchRunControl cancelled;
    cancelled.cancelRequested = [] { return true; };
    SearchRunControl aborted;
    aborted.enterIterationPhase = [] { return false; };
    // A cancel request and a refusal to enter the iteration phase both end in the exception, so no
    // result is returned even though a baseline could be scored.
    for (const SearchRunControl* control : {&cancelled, &aborted}) {
        EXPECT_THROW(Run(mutator, target, control), SearchCancelled);
    }
}

}  // namespace basic_brute_force_search_test
}  // namespace quenwick::test
