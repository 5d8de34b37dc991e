/*
 * Captures, restores, clones and batch-advances loaded sandboxes, and checks that the simulation
 * continues bit for bit from where it was taken. Views are compared through their byte encoding,
 * so the smallest numeric drift fails a test. A state carries its inputs and cursor along with a
 * clone of the runtime, and a restore is accepted only by a sandbox whose scenario and settings
 * match. Refused operations are tested for their exact diagnostic and, in several cases, for
 * leaving the sandbox as it was.
 */
#include "validation/api/sandbox/PhysicsSandboxImpl.h"
#include "validation/sandbox/LoadedSandboxSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace physics_sandbox_state_test {

using namespace sandboxtest;
using Code = PhysicsSandboxErrorCode;

using PhysicsSandboxStates = LoadedSandboxTest;

// The events before the limit.
PhysicsSandboxInputEvents Until(PhysicsSandboxInputEvents events, std::int32_t limitMs)
{
    // An event exactly at the limit is dropped too: with a limit of 3000, one at 2999 ms stays and
    // one at 3000 ms goes. The list is taken by value, so the caller's events are untouched.
    std::erase_if(events, [&](const PhysicsSandboxInputEvent& event) { return event.timeMs >= limitMs; });
    return events;
}

// Moves the sandbox on for good and records the encoded view after each step, not only the last
// one, so that two runs which drift apart and meet again still compare as different. Fifty steps
// of 10 ticks cover 500 ticks, or 5000 ms.
std::vector<std::vector<std::uint8_t>> Advanced(PhysicsSandbox& sandbox, int steps, std::uint32_t ticksPerStep)
{
    std::vector<std::vector<std::uint8_t>> views;
    for (int step = 0; step < steps; ++step) {
        views.push_back(Encoding(ViewOf(sandbox.AdvanceTicks(ticksPerStep))));
    }
    return views;
}

TEST_F(PhysicsSandboxStates, ARestoredStateRunsOnAsBefore)
{
    PhysicsSandbox sandbox = Loaded(Canonical(6000));
    ASSERT_TRUE(sandbox.ReplaceInputs(Drive(6000)));
    const auto start = sandbox.CaptureState();
    ASSERT_TRUE(start);
    EXPECT_EQ(start.Value().View().tick, 0u);
    const auto first = Advanced(sandbox, 50, 10);

    // The sandbox now stands at tick 500. The restore has to bring back tick 0 exactly, and the
    // repeated run must then match at all fifty steps.
    const PhysicsSandboxStateView restored = ViewOf(sandbox.RestoreState(start.Value()));
    EXPECT_EQ(Encoding(restored), Encoding(start.Value().View()));
    EXPECT_EQ(Advanced(sandbox, 50, 10), first);

    // A state from the middle of the run, restored after the inputs changed.
    PhysicsSandbox other = Loaded(Canonical(6000));
    ASSERT_TRUE(other.ReplaceInputs(Drive(6000)));
    ASSERT_TRUE(other.AdvanceTicks(200));
    const auto middle = other.CaptureState();
    ASSERT_TRUE(middle);
    // Records ticks 200 to 300 with the full inputs; both later restores of the middle state are
    // measured against this stretch.
    const auto tail = Advanced(other, 10, 10);
    // The cut at 3000 ms is where the sandbox stands, 200 plus 100 ticks of 10 ms, so the events
    // already played stay the same and only the future changes.
    ASSERT_TRUE(other.ReplaceInputs(Until(Drive(6000), 3000)));
    ASSERT_TRUE(other.AdvanceTicks(50));
    EXPECT_EQ(ViewOf(other.RestoreState(middle.Value())).tick, 200u);
    EXPECT_EQ(Advanced(other, 10, 10), tail);
    // The captured inputs came back with it.
    EXPECT_EQ(other.ReadInputs().Value().size(), Drive(6000).size());
    // Twins loaded from the same bytes with the same options take each other's states.
    EXPECT_EQ(std::vector<std::uint8_t>(Encoding(ViewOf(sandbox.RestoreState(middle.Value())))),
              Encoding(middle.Value().View()));
    EXPECT_EQ(Advanced(sandbox, 10, 10), tail);
}

TEST_F(PhysicsSandboxStates, ACanonicalStateFollowsAHorizonChangeWhileItsCursorFits)
{
    PhysicsSandbox sandbox = Loaded(Canonical(5000));
    const auto start = sandbox.CaptureState();
    ASSERT_TRUE(start);
    // Puts the later capture at cursor 260 + 450 = 710, which the shorter horizon at the end of
    // the test cannot hold.
    ASSERT_TRUE(sandbox.AdvanceTicks(450));
    const auto late = sandbox.CaptureState();
    ASSERT_TRUE(late);

    ASSERT_TRUE(sandbox.SetSimulationHorizonMs(6000));
    // The restored view reports 6000 ms although the state was captured under 5000 ms: the
    // sandbox's current horizon wins over the one in the state.
    const PhysicsSandboxStateView restored = ViewOf(sandbox.RestoreState(start.Value()));
    EXPECT_EQ(restored.tick, 0u);
    EXPECT_EQ(restored.durationMs, 6000u);
    // The plan was rebuilt for the new horizon.
    EXPECT_EQ(PhysicsSandboxAccess::Get(sandbox)->controlPlan->Size(), 260u + 600u);
    EXPECT_EQ(ViewOf(sandbox.AdvanceTicks(600)).tick, 600u);

    // The sandbox stands at tick 600, beyond the 400 ticks that a 4000 ms horizon offers, so it
    // goes back to the start before the horizon shrinks.
    ASSERT_TRUE(sandbox.RestoreState(start.Value()));
    ASSERT_TRUE(sandbox.SetSimulationHorizonMs(4000));
    const PhysicsSandboxStateView before = ViewOf(sandbox.ReadState());
    // The plan now has 260 + 400 = 660 ticks and the state's cursor is 710, so the restore is
    // refused. The view taken just before shows that the refusal changed nothing.
    ExpectFailure(sandbox.RestoreState(late.Value()), Code::IncompatibleState, "sandbox state cursor is incompatible");
    EXPECT_EQ(Encoding(ViewOf(sandbox.ReadState())), Encoding(before));
}

TEST_F(PhysicsSandboxStates, RefusesStatesOfOtherSandboxes)
{
    PhysicsSandbox source = Loaded(Canonical(1000));
    const auto state = source.CaptureState();
    ASSERT_TRUE(state);

    PhysicsSandboxOptions otherTick = Canonical(1000);
    otherTick.tickDurationMs = 20;
    PhysicsSandboxOptions otherPrestart = Canonical(1000);
    otherPrestart.prestartDurationMs = 2000;
    struct Case {
        const char* name;
        PhysicsSandboxOptions options;
    };
    // Each case departs from the source sandbox in a single option, so a refusal can be traced to
    // that option.
    const Case cases[] = {
        {"another backend", Canonical(1000, SimulationBackend::OptimizedCpu)},
        {"another tick", otherTick},
        {"another pre-start", otherPrestart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsSandbox other = Loaded(c.options);
        ExpectFailure(other.RestoreState(state.Value()), Code::IncompatibleState, "sandbox state is incompatible");
    }

    // Other bytes: the scenario fingerprint differs.
    PhysicsSandbox other = Loaded(Canonical(1000));
    // Flipping one bit of the fingerprint imitates a load of different bytes while everything else
    // about the two sandboxes stays equal.
    PhysicsSandboxAccess::Get(other)->scenarioFingerprint ^= 1;
    ExpectFailure(other.RestoreState(state.Value()), Code::IncompatibleState, "sandbox state is incompatible");

    // A default-constructed state holds no capture. It is refused with the ordinary diagnostic,
    // even by a sandbox that is loaded and otherwise suitable.
    ExpectFailure(source.RestoreState(PhysicsSandboxState()), Code::IncompatibleState, "sandbox state is incompatible");
    PhysicsSandbox notLoaded = Created(Canonical(1000), Installation());
    // An empty sandbox reports the two directions differently: restoring blames the state,
    // capturing blames the sandbox.
    ExpectFailure(notLoaded.RestoreState(state.Value()), Code::IncompatibleState, "sandbox state is incompatible");
    ExpectFailure(notLoaded.CaptureState(), Code::InvalidSandbox, "sandbox has no state to capture");
    // A state without a capture can still be viewed and gives the default view: no rotation, one
    // lap and no play mode.
    EXPECT_EQ(PhysicsSandboxState().View().car.rotationW, 1.0f);
    EXPECT_EQ(PhysicsSandboxState().View().totalLaps, 1u);
    EXPECT_FALSE(PhysicsSandboxState().View().playMode);
}

// A record as a capture of the sandbox would fill it.
PhysicsSandboxState::Impl RecordOf(const PhysicsSandbox::Impl& impl)
{
    // Builds the record by hand so that a test can alter single fields, which a captured state
    // does not offer. It must stay in step with what a restore checks; a field left out here would
    // make the unchanged record fail as well.
    PhysicsSandboxState::Impl record;
    record.runtimeClone = impl.session->CaptureRuntimeClone();
    record.inputs = impl.inputs;
    record.controlPlan = impl.controlPlan;
    record.scenarioFingerprint = impl.scenarioFingerprint;
    record.validationSeed = impl.inputMetadata.validationSeed;
    record.backend = impl.options.backend;
    record.tickDurationMs = impl.options.tickDurationMs;
    record.prestartDurationMs = impl.options.prestartDurationMs;
    record.simulationHorizonMs = impl.simulationHorizonMs;
    record.timelineMode = impl.options.timelineMode;
    record.cursor = impl.cursor;
    record.runtimeCloneSchema = 1;
    return record;
}

TEST_F(PhysicsSandboxStates, RefusesRecordsItCannotRestore)
{
    PhysicsSandbox sandbox = Loaded(Canonical(1000));
    ASSERT_TRUE(sandbox.AdvanceTicks(10));
    const PhysicsSandbox::Impl& impl = *PhysicsSandboxAccess::Get(sandbox);
    const PhysicsSandboxStateView before = ViewOf(sandbox.ReadState());
    // The change is a plain function pointer, so the lambdas in the table cannot capture anything.
    // A null diagnostic marks the case that must succeed.
    struct Case {
        const char* name;
        void (*change)(PhysicsSandboxState::Impl&);
        const char* diagnostic;
    };
    // The unchanged record comes first, to show that the later refusals are due to the edit and
    // not to RecordOf. The cursor cases sit just outside the valid range: the countdown ends at
    // 260, and the plan has 260 + 100 = 360 ticks, so 259 and 361 are refused.
    const Case cases[] = {
        {"as captured", [](PhysicsSandboxState::Impl&) {}, nullptr},
        {"another schema", [](PhysicsSandboxState::Impl& r) { r.runtimeCloneSchema = 2; },
         "sandbox state is incompatible"},
        {"another seed", [](PhysicsSandboxState::Impl& r) { ++r.validationSeed; }, "sandbox state is incompatible"},
        {"another mode",
         [](PhysicsSandboxState::Impl& r) { r.timelineMode = PhysicsSandboxTimelineMode::RecordedReplay; },
         "sandbox state is incompatible"},
        {"no runtime clone", [](PhysicsSandboxState::Impl& r) { r.runtimeClone.reset(); },
         "sandbox state has no runtime clone"},
        {"no inputs", [](PhysicsSandboxState::Impl& r) { r.inputs.reset(); }, "sandbox state cursor is incompatible"},
        {"inside the countdown", [](PhysicsSandboxState::Impl& r) { r.cursor = 259; },
         "sandbox state cursor is incompatible"},
        {"past the plan", [](PhysicsSandboxState::Impl& r) { r.cursor = 361; }, "sandbox state cursor is incompatible"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new record for each case keeps one case's edit out of the next.
        PhysicsSandboxState::Impl record = RecordOf(impl);
        c.change(record);
        const PhysicsSandboxState state(std::make_shared<const PhysicsSandboxState::Impl>(std::move(record)));
        const auto restored = sandbox.RestoreState(state);
        if (c.diagnostic == nullptr) {
            EXPECT_EQ(Encoding(ViewOf(restored)), Encoding(before));
        } else {
            ExpectFailure(restored, Code::IncompatibleState, c.diagnostic);
        }
        // Holds for both outcomes: the accepted record was taken at the current position, and a
        // refused one must not have touched the sandbox.
        EXPECT_EQ(Encoding(ViewOf(sandbox.ReadState())), Encoding(before));
    }
}

TEST_F(PhysicsSandboxStates, AClonePicksUpWhereItsSourceIsAndGoesItsOwnWay)
{
    // The source has to use the optimized CPU backend, since the other backends tested below
    // refuse to be cloned.
    PhysicsSandbox source = Loaded(Canonical(3000, SimulationBackend::OptimizedCpu));
    ASSERT_TRUE(source.ReplaceInputs(Drive(3000)));
    ASSERT_TRUE(source.AdvanceTicks(120));
    auto cloned = ClonePhysicsSandbox(source);
    ASSERT_TRUE(cloned) << cloned.Error().diagnostic;
    PhysicsSandbox clone = std::move(cloned).Value();
    EXPECT_EQ(Encoding(ViewOf(clone.ReadState())), Encoding(ViewOf(source.ReadState())));
    // Both move 100 ticks, from 120 to 220. Advancing one must not disturb the other, or the steps
    // would differ.
    EXPECT_EQ(Advanced(clone, 10, 10), Advanced(source, 10, 10));

    // The clone's new inputs stay its own.
    ASSERT_TRUE(clone.ReplaceInputs(Until(Drive(3000), 2250)));
    EXPECT_EQ(source.ReadInputs().Value().size(), Drive(3000).size());
    // The clone lost its events from 2250 ms on and both run from 2200 to 2700 ms. The check
    // relies on Drive having an event in between that alters the car's motion.
    EXPECT_NE(Advanced(clone, 5, 10), Advanced(source, 5, 10));

    // The optimized backend gives the reference bits.
    PhysicsSandbox reference = Loaded(Canonical(3000));
    ASSERT_TRUE(reference.ReplaceInputs(Drive(3000)));
    // The source has made 120 + 100 + 50 = 270 ticks by now, so the reference is brought to the
    // same tick in a single advance.
    ASSERT_TRUE(reference.AdvanceTicks(270));
    std::vector<std::uint8_t> sourceView = Encoding(ViewOf(source.ReadState()));
    EXPECT_EQ(sourceView, Encoding(ViewOf(reference.ReadState())));
}

TEST_F(PhysicsSandboxStates, OnlyLoadedOptimizedSandboxesClone)
{
    for (const SimulationBackend backend : {SimulationBackend::Reference, SimulationBackend::Batched,
                                            SimulationBackend::SpeculativeTicking}) {
        PhysicsSandbox sandbox = Loaded(Canonical(1000, backend));
        ExpectFailure(ClonePhysicsSandbox(sandbox), Code::InvalidRequest, "only optimized CPU sandboxes can be cloned");
    }
    // Uses the one backend that can be cloned, so the refusal can only come from the missing
    // scenario.
    PhysicsSandbox notLoaded = Created(Canonical(1000, SimulationBackend::OptimizedCpu), Installation());
    ExpectFailure(ClonePhysicsSandbox(notLoaded), Code::InvalidSandbox, "source sandbox is not loaded");
}

TEST_F(PhysicsSandboxStates, BatchedAdvanceTakesOnlyBatchedSandboxes)
{
    PhysicsSandbox batched = Loaded(Canonical(1000, SimulationBackend::Batched));
    PhysicsSandbox reference = Loaded(Canonical(1000));
    // Results come back in the order of the pointers, one for each. A null pointer or a sandbox of
    // another backend gets an error in its own slot and does not stop the batched one from
    // advancing.
    const auto results = AdvancePhysicsSandboxes({&batched, nullptr, &reference}, 20);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(ViewOf(results[0]).tick, 20u);
    ExpectFailure(results[1], Code::InvalidRequest, "batched advance requires batched sandboxes");
    ExpectFailure(results[2], Code::InvalidRequest, "batched advance requires batched sandboxes");
    // The refused sandbox has not moved, so the 20 ticks it makes next start from the same point
    // as the batched run.
    EXPECT_EQ(ViewOf(reference.ReadState()).tick, 0u);
    // Batched runs the reference steps.
    EXPECT_EQ(Encoding(ViewOf(reference.AdvanceTicks(20))), Encoding(results[0].Value()));
}

}  // namespace physics_sandbox_state_test
