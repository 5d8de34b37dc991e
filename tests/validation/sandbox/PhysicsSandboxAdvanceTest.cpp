/*
 * Checks how a loaded sandbox moves along its input timeline, first by advancing ticks and then by
 * restarting at an earlier race tick. The tests load a canonical scenario with 10 ms ticks, act on
 * it and compare byte encodings of the state views, so equality means identical bytes and not
 * merely close values. After several of the refused calls the state is read again and must match
 * the one taken before. Runs that reach the same tick with the same inputs by different routes
 * must end in the same encoding.
 */
#include "engine/core/execution/DeterministicExecutionScope.h"
#include "validation/api/sandbox/PhysicsSandboxImpl.h"
#include "validation/api/sandbox/PhysicsSandboxStaticSceneTestAccess.h"
#include "validation/sandbox/LoadedSandboxSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace physics_sandbox_advance_test {

using namespace sandboxtest;
using Code = PhysicsSandboxErrorCode;

using PhysicsSandboxAdvance = LoadedSandboxTest;

// With 10 ms ticks a 1000 ms horizon holds exactly 100 ticks, so one call may take them all and
// nothing is left after it. Zero ticks are refused both at the start and at the end, so that
// refusal does not depend on how much of the run remains.
TEST_F(PhysicsSandboxAdvance, EndsAtTheHorizon)
{
    PhysicsSandbox sandbox = Loaded(Canonical(1000));
    ExpectFailure(sandbox.AdvanceTicks(0), Code::InvalidRequest, "invalid sandbox tick advance");
    const PhysicsSandboxStateView end = ViewOf(sandbox.AdvanceTicks(100));
    EXPECT_EQ(end.tick, 100u);
    EXPECT_EQ(end.timeMs, 1000u);
    ExpectFailure(sandbox.AdvanceTicks(1), Code::InvalidRequest, "invalid sandbox tick advance");
    ExpectFailure(sandbox.AdvanceTicks(0), Code::InvalidRequest, "invalid sandbox tick advance");
    EXPECT_EQ(Encoding(ViewOf(sandbox.ReadState())), Encoding(end));
}

TEST_F(PhysicsSandboxAdvance, TooManyTicksChangeNothing)
{
    PhysicsSandboxStateView loaded;
    PhysicsSandbox sandbox = Loaded(Canonical(1000), &loaded);
    // One tick more than the 100 available refuses the whole request; it is not cut down to the
    // part that would fit.
    ExpectFailure(sandbox.AdvanceTicks(101), Code::InvalidRequest, "invalid sandbox tick advance");
    EXPECT_EQ(Encoding(ViewOf(sandbox.ReadState())), Encoding(loaded));
    // The simulation did not move either: the next ticks are those of a fresh load.
    PhysicsSandbox fresh = Loaded(Canonical(1000));
    EXPECT_EQ(Encoding(ViewOf(sandbox.AdvanceTicks(40))), Encoding(ViewOf(fresh.AdvanceTicks(40))));
}

TEST_F(PhysicsSandboxAdvance, RefusesInsideAnotherDeterministicScope)
{
    PhysicsSandboxStateView loaded;
    PhysicsSandbox sandbox = Loaded(Canonical(1000), &loaded);
    {
        // While this scope is held the advance cannot establish its own, and it has to fail before
        // it runs a tick. The inner block releases the scope before the state is read back.
        dodo::simulation::DeterministicExecutionScope scope;
        ASSERT_TRUE(scope.Established());
        ExpectFailure(sandbox.AdvanceTicks(10), Code::SimulationFailed, "deterministic execution mode is unavailable");
    }
    EXPECT_EQ(Encoding(ViewOf(sandbox.ReadState())), Encoding(loaded));
    // The cursor counts countdown ticks too, so a sandbox at race tick 0 stands at prestartTicks
    // and not at 0.
    EXPECT_EQ(PhysicsSandboxAccess::Get(sandbox)->cursor, PhysicsSandboxAccess::Get(sandbox)->prestartTicks);
}

TEST_F(PhysicsSandboxAdvance, SandboxesFedTheSameInputsStayBitIdentical)
{
    const PhysicsSandboxInputEvents drive = Drive(3000);
    std::vector<PhysicsSandbox> sandboxes;
    for (int index = 0; index < 2; ++index) {
        sandboxes.push_back(Loaded(Canonical(3000)));
        ASSERT_TRUE(sandboxes.back().ReplaceInputs(drive));
    }
    std::vector<std::uint8_t> previous;
    // Two sandboxes whose encoding stayed constant would also agree with each other, so at least
    // one tick has to change it. The first tick has nothing to compare with, hence the test for an
    // empty previous.
    bool moved = false;
    for (int tick = 1; tick <= 300; ++tick) {
        const std::vector<std::uint8_t> first = Encoding(ViewOf(sandboxes[0].AdvanceTicks(1)));
        // Comparing after each tick and stopping at the first difference names the tick where the
        // runs part, which a single comparison after tick 300 would hide.
        ASSERT_EQ(first, Encoding(ViewOf(sandboxes[1].AdvanceTicks(1)))) << "tick " << tick;
        moved = moved || (!previous.empty() && first != previous);
        previous = first;
    }
    EXPECT_TRUE(moved);
}

TEST_F(PhysicsSandboxAdvance, OneAdvanceOfManyTicksEqualsSingleSteps)
{
    const PhysicsSandboxInputEvents drive = Drive(2000);
    PhysicsSandbox stepped = Loaded(Canonical(2000));
    PhysicsSandbox jumped = Loaded(Canonical(2000));
    ASSERT_TRUE(stepped.ReplaceInputs(drive));
    ASSERT_TRUE(jumped.ReplaceInputs(drive));
    PhysicsSandboxStateView last;
    for (int tick = 0; tick < 150; ++tick) {
        last = ViewOf(stepped.AdvanceTicks(1));
    }
    EXPECT_EQ(Encoding(ViewOf(jumped.AdvanceTicks(150))), Encoding(last));
}

// A replaced window is executed from the replacement ticks, before and
// after it from the base plan: the same as replacing every input.
TEST_F(PhysicsSandboxAdvance, RunsThroughAReplacedWindowAsThroughAFullReplacement)
{
    const PhysicsSandboxInputEvents drive = Drive(2000);
    // Steering only: the replacement ends at the baseline's next steering
    // event (900 ms), and the base plan takes over again.
    PhysicsSandboxInputEvents window = {Steer(500, -12000), Steer(700, 5000)};
    // The hand-made equivalent of the window call. Drive events at exactly 500 or 800 ms are
    // dropped with those between them, because the window includes both of its ends.
    PhysicsSandboxInputEvents combined;
    for (const PhysicsSandboxInputEvent& event : drive) {
        if (event.timeMs < 500) {
            combined.push_back(event);
        }
    }
    combined.insert(combined.end(), window.begin(), window.end());
    for (const PhysicsSandboxInputEvent& event : drive) {
        if (event.timeMs > 800) {
            combined.push_back(event);
        }
    }

    PhysicsSandbox windowed = Loaded(Canonical(2000));
    ASSERT_TRUE(windowed.ReplaceInputs(drive));
    ASSERT_TRUE(windowed.ReplaceInputWindow(500, 800, window));
    const detail::SandboxControlPlanStorage& plan = *PhysicsSandboxAccess::Get(windowed)->controlPlan;
    ASSERT_FALSE(plan.replacement.Empty());
    // The replacement must end before the plan does, or the run would not return to the base plan
    // and the second switch would go untested.
    ASSERT_LT(plan.replacementBegin + plan.replacement.TickCount(), plan.Size());
    PhysicsSandbox replaced = Loaded(Canonical(2000));
    ASSERT_TRUE(replaced.ReplaceInputs(combined));

    // 120 ticks cross the whole replacement in one advance.
    EXPECT_EQ(Encoding(ViewOf(windowed.AdvanceTicks(120))), Encoding(ViewOf(replaced.AdvanceTicks(120))));
    EXPECT_EQ(Encoding(ViewOf(windowed.AdvanceTicks(80))), Encoding(ViewOf(replaced.AdvanceTicks(80))));
}

TEST_F(PhysicsSandboxAdvance, ALoweredHorizonStopsTheAdvance)
{
    PhysicsSandbox sandbox = Loaded(Canonical(1000));
    ASSERT_TRUE(sandbox.AdvanceTicks(50));
    // After 50 ticks the run stands at 500 ms. 490 is a whole number of ticks but lies behind that
    // time, so it is refused, while 500 itself is accepted and leaves no tick to run.
    ExpectFailure(sandbox.SetSimulationHorizonMs(490), Code::InvalidRequest, "invalid canonical simulation horizon");
    EXPECT_EQ(ViewOf(sandbox.SetSimulationHorizonMs(500)).durationMs, 500u);
    ExpectFailure(sandbox.AdvanceTicks(1), Code::InvalidRequest, "invalid sandbox tick advance");
    // Raising the horizon reopens the run: from 500 to 600 ms there are 10 ticks, which end at
    // tick 60.
    ASSERT_TRUE(sandbox.SetSimulationHorizonMs(600));
    EXPECT_EQ(ViewOf(sandbox.AdvanceTicks(10)).tick, 60u);
}

}  // namespace physics_sandbox_advance_test

namespace physics_sandbox_advance_test {

using namespace sandboxtest;
using vantorel::experimental::static_scene_test::PhysicsSandboxStaticSceneTestAccess;

using PhysicsSandboxRestart = LoadedSandboxTest;

TEST_F(PhysicsSandboxRestart, RestartingAtARaceTickRerunsTheRunToIt)
{
    PhysicsSandbox sandbox = Loaded(Canonical(1000));
    ASSERT_TRUE(sandbox.ReplaceInputs(Drive(1000)));
    const std::vector<std::uint8_t> at50 = Encoding(ViewOf(sandbox.AdvanceTicks(50)));
    // Goes on to tick 80, so the restart really has to go back 30 ticks to reproduce the encoding
    // saved at 50.
    ASSERT_TRUE(sandbox.AdvanceTicks(30));
    EXPECT_EQ(Encoding(ViewOf(PhysicsSandboxStaticSceneTestAccess::RestartAtRaceTick(sandbox, 50))), at50);

    ExpectFailure(PhysicsSandboxStaticSceneTestAccess::RestartAtRaceTick(sandbox, 101),
                  PhysicsSandboxErrorCode::InvalidRequest, "sandbox state exceeds the input timeline");
    // The largest 64-bit value leaves no room to add even one countdown tick without wrapping, and
    // it gets a different diagnostic from a tick that is merely past the timeline.
    ExpectFailure(PhysicsSandboxStaticSceneTestAccess::RestartAtRaceTick(sandbox, ~std::uint64_t{0}),
                  PhysicsSandboxErrorCode::InvalidRequest, "sandbox state cannot be restored");
    PhysicsSandbox moved = std::move(sandbox);
    ExpectFailure(PhysicsSandboxStaticSceneTestAccess::RestartAtRaceTick(sandbox, 0),
                  PhysicsSandboxErrorCode::InvalidSandbox, "sandbox is moved-from");
}

TEST_F(PhysicsSandboxRestart, TheOptimizedStaticSceneStaysSealedAcrossAdvancesAndRestarts)
{
    PhysicsSandbox reference = Loaded(Canonical(1000));
    EXPECT_FALSE(PhysicsSandboxStaticSceneTestAccess::CaptureStaticSceneFingerprint(reference).has_value())
        << "the reference backend keeps no cache";

    PhysicsSandbox sandbox = Loaded(Canonical(1000, SimulationBackend::OptimizedCpu));
    ASSERT_TRUE(sandbox.ReplaceInputs(Drive(1000)));
    const std::optional<OptimizedCpuStaticSceneFingerprint> loaded =
        PhysicsSandboxStaticSceneTestAccess::CaptureStaticSceneFingerprint(sandbox);
    ASSERT_TRUE(loaded.has_value());
    // A fingerprint of a scene without surfaces would match trivially, so the count must be above
    // zero. The has_value check before it matters for the same reason, since two empty optionals
    // compare equal.
    EXPECT_GT(loaded->staticSurfaceCount, 0u);
    ASSERT_TRUE(sandbox.AdvanceTicks(60));
    EXPECT_EQ(PhysicsSandboxStaticSceneTestAccess::CaptureStaticSceneFingerprint(sandbox), loaded);
    ASSERT_TRUE(PhysicsSandboxStaticSceneTestAccess::RestartAtRaceTick(sandbox, 20));
    EXPECT_EQ(PhysicsSandboxStaticSceneTestAccess::CaptureStaticSceneFingerprint(sandbox), loaded);

    // The static scene goes with the move: the new handle still gives the same fingerprint and the
    // old one gives none.
    PhysicsSandbox moved = std::move(sandbox);
    EXPECT_FALSE(PhysicsSandboxStaticSceneTestAccess::CaptureStaticSceneFingerprint(sandbox).has_value());
    EXPECT_EQ(PhysicsSandboxStaticSceneTestAccess::CaptureStaticSceneFingerprint(moved), loaded);
}

}  // namespace physics_sandbox_advance_test
