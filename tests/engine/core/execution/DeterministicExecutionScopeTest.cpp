/*
 * Checks that a scope gives a run a fixed floating-point and random state and afterwards hands
 * back what the thread had. The fixture first moves the thread far from the fixed state and takes
 * a snapshot; a test then opens a scope, disturbs the state inside it and compares a new snapshot
 * with the first. Restoring happens through an explicit call or through the destructor, also
 * during an exception. One scope at a time is established on a thread, and open file parameter
 * frames prevent it.
 */
#include "engine/core/execution/DeterministicExecutionScope.h"

#include "engine/core/cmdbuffer/CMwCmdBufferCore.h"
#include "engine/core/func/GameRandomState.h"
#include "engine/core/func/GmFunc.h"
#include "engine/resources/system/CSystemFidParameters.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>
#include <xmmintrin.h>

namespace deterministic_execution_scope_test {

using dodo::simulation::DeterministicExecutionScope;

// The state a scope must hand back: rounding mode, SSE register (flags
// included), random state and current command buffer.
struct ThreadFloatState {
    int rounding = 0;
    unsigned mxcsr = 0;
    std::uint32_t random = 0;
    CMwCmdBufferCore* commandBuffer = nullptr;

    // The fields are filled by position, so the order here must match the declarations above.
    static ThreadFloatState Read()
    {
        return {std::fegetround(), _mm_getcsr(), dodo::simulation::CaptureGameRandomState(),
                CMwCmdBufferCore::Current()};
    }

    friend bool operator==(const ThreadFloatState&, const ThreadFloatState&) = default;
};

// Upward rounding, the overflow mask cleared, an inexact flag raised: far
// from the deterministic state on every count.
constexpr unsigned kChangedMxcsr = (0x1f80u & ~0x0400u & ~0x6000u) | 0x4000u | 0x0020u;

// Puts the thread's floating-point and random state back whatever a test did.
class DeterministicExecutionScopeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs before any test body, so the environment saved is the one the test was started
        // with.
        std::fegetenv(&environment_);
        random_ = dodo::simulation::CaptureGameRandomState();
    }
    void TearDown() override
    {
        std::fesetenv(&environment_);
        // Comes after fesetenv, which may load this register as well, so the next test starts with
        // all exceptions masked, rounding to nearest and no flags raised.
        _mm_setcsr(0x1f80u);
        dodo::simulation::RestoreGameRandomState(random_);
        // The current core may be core_, which is destroyed with the fixture right after this.
        CMwCmdBufferCore::RestoreCurrent(nullptr);
    }

    // Leaves the thread in a state unlike the deterministic one.
    ThreadFloatState Disturb()
    {
        std::fesetround(FE_UPWARD);
        // Replaces the whole register, rounding bits included: 0x1f80 without 0x0400 is 0x1b80,
        // and adding 0x4000 and 0x0020 gives 0x5ba0. The 0x4000 selects upward rounding, in
        // agreement with the call above.
        _mm_setcsr(kChangedMxcsr);
        dodo::simulation::RestoreGameRandomState(0x12345678u);
        core_.InstallAsCurrent();
        return ThreadFloatState::Read();
    }

    // A member, so that the core installed by Disturb stays alive until TearDown.
    CMwCmdBufferCore core_;

private:
    std::fenv_t environment_{};
    std::uint32_t random_ = 0;
};

TEST_F(DeterministicExecutionScopeTest, EntersTheFixedStateAndRestoresThePreviousOne)
{
    const ThreadFloatState before = Disturb();
    ASSERT_EQ(before.rounding, FE_UPWARD);
    {
        DeterministicExecutionScope scope;
        ASSERT_TRUE(scope.Established());
        EXPECT_TRUE(DeterministicExecutionScope::IsActive());
        // Compares the whole register, so the inexact flag raised by Disturb must be gone on
        // entry.
        EXPECT_EQ(_mm_getcsr(), dodo::simulation::DeterministicMxcsr);
        EXPECT_EQ(std::fegetround(), FE_TONEAREST);
        EXPECT_EQ(dodo::simulation::CaptureGameRandomState(), 1u);

        // The run draws, installs its own clock and raises flags.
        GmFunc::RandNat(100u);
        CMwCmdBufferCore runClock;
        runClock.InstallAsCurrent();
        // Volatile keeps the multiplication at run time. The product, about 1e-60, is below the
        // smallest subnormal, so it raises underflow and inexact, which the restore has to undo.
        volatile float tiny = 1.0e-30f;
        tiny = tiny * tiny;
        CMwCmdBufferCore::RestoreCurrent(nullptr);
        // The destructor still runs after this call and must leave the restored state as it is.
        EXPECT_TRUE(scope.Restore());
    }
    EXPECT_FALSE(DeterministicExecutionScope::IsActive());
    EXPECT_EQ(ThreadFloatState::Read(), before);
}

TEST_F(DeterministicExecutionScopeTest, AnExceptionLeavingTheScopeRestoresTheState)
{
    const ThreadFloatState before = Disturb();
    try {
        DeterministicExecutionScope scope;
        ASSERT_TRUE(scope.Established());
        GmFunc::RandNat(7u);
        // Nothing calls Restore on this path, so the destructor has to do it while the stack
        // unwinds.
        throw std::runtime_error("run failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(DeterministicExecutionScope::IsActive());
    EXPECT_EQ(ThreadFloatState::Read(), before);
}

TEST_F(DeterministicExecutionScopeTest, ANestedScopeIsNotEstablishedAndTouchesNothing)
{
    DeterministicExecutionScope outer;
    ASSERT_TRUE(outer.Established());
    // Moves the random state off its starting value, so an inner scope that reset it would show in
    // the comparison below.
    GmFunc::RandNat(10u);
    const ThreadFloatState inside = ThreadFloatState::Read();
    {
        DeterministicExecutionScope inner;
        EXPECT_FALSE(inner.Established());
        EXPECT_EQ(ThreadFloatState::Read(), inside);
        // A scope that was not established has nothing to put back and reports success.
        EXPECT_TRUE(inner.Restore());
    }
    EXPECT_TRUE(DeterministicExecutionScope::IsActive());
    EXPECT_EQ(ThreadFloatState::Read(), inside);
    EXPECT_TRUE(outer.Restore());
    // A second call also succeeds, although the first already ended the scope.
    EXPECT_TRUE(outer.Restore());
    EXPECT_FALSE(outer.Established());
    EXPECT_FALSE(DeterministicExecutionScope::IsActive());
}

TEST_F(DeterministicExecutionScopeTest, FileParameterFramesKeepAScopeOutAndAreReleasedWhenLeftOpen)
{
    const CSystemFidParameters frame;
    {
        // Declared before the scope, so the frame is still open when the scope tries to start.
        const CSystemFidParameters::Scope pushed(frame, false);
        DeterministicExecutionScope scope;
        EXPECT_FALSE(scope.Established());
        EXPECT_FALSE(DeterministicExecutionScope::IsActive());
    }

    DeterministicExecutionScope scope;
    ASSERT_TRUE(scope.Established());
    {
        // Pushed inside the run and never popped before the scope ends.
        const CSystemFidParameters::Scope leftOpen(frame, false);
        // Returns false to report the frame left open, but still releases it. The destructor of
        // leftOpen runs after its frame is gone.
        EXPECT_FALSE(scope.Restore());
        EXPECT_EQ(CSystemFidParameters::ActiveScopeCount(), 0u);
    }
    EXPECT_FALSE(DeterministicExecutionScope::IsActive());
}

// Every search thread opens its own scope: each starts its sequence at the
// seed, whatever the others draw meanwhile, and gets its own state back.
TEST_F(DeterministicExecutionScopeTest, ScopesOnTwoThreadsDoNotDisturbEachOther)
{
    const auto run = [](std::uint32_t ownState, std::vector<std::uint32_t>& draws, bool& restored) {
        dodo::simulation::RestoreGameRandomState(ownState);
        {
            DeterministicExecutionScope scope;
            // Testing Established in the loop means a scope that was refused draws nothing, so the
            // lists come out short instead of holding numbers from the thread's own state.
            for (int i = 0; scope.Established() && i < 5000; ++i) {
                draws.push_back(GmFunc::RandNat(1000u));
            }
        }
        restored = dodo::simulation::CaptureGameRandomState() == ownState;
    };
    std::vector<std::uint32_t> first;
    std::vector<std::uint32_t> second;
    bool firstRestored = false;
    bool secondRestored = false;
    // A thread copies its arguments, so std::ref is needed for the results to reach these locals.
    std::thread a(run, 11u, std::ref(first), std::ref(firstRestored));
    std::thread b(run, 22u, std::ref(second), std::ref(secondRestored));
    a.join();
    b.join();

    std::vector<std::uint32_t> expected;
    run(33u, expected, firstRestored);
    // Without this check, three empty lists would compare equal.
    ASSERT_EQ(expected.size(), 5000u);
    EXPECT_EQ(first, expected);
    EXPECT_EQ(second, expected);
    EXPECT_TRUE(firstRestored);
    EXPECT_TRUE(secondRestored);
}

}  // namespace deterministic_execution_scope_test
