/*
 * Checks which command buffer core is current on a thread, how long it stays so, and what its
 * clock and buffers hold. Installing sets one pointer per thread; restoring overwrites it, and
 * destroying the core it points to clears it. The core tests save the pointer on entry and put it
 * back on exit, so they can install local cores freely. The last test works on a single buffer and
 * follows its commands through two runs.
 */
#include "engine/core/cmdbuffer/CMwCmdBufferCore.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

namespace c_mw_cmd_buffer_core_test {

// Leaves the thread's current core as the test found it.
class CurrentCoreGuard {
public:
    // Keeps a plain pointer and owns nothing, so the saved core has to outlive the guard.
    CurrentCoreGuard() : saved_(CMwCmdBufferCore::Current()) {}
    ~CurrentCoreGuard() { CMwCmdBufferCore::RestoreCurrent(saved_); }
    // A copy would put the saved pointer back a second time, at another moment.
    CurrentCoreGuard(const CurrentCoreGuard&) = delete;
    CurrentCoreGuard& operator=(const CurrentCoreGuard&) = delete;

private:
    CMwCmdBufferCore* saved_;
};

TEST(CMwCmdBufferCore, CurrentIsPerThread)
{
    // Declared before the cores, so it is destroyed after them and its restore has the last word.
    CurrentCoreGuard guard;
    CMwCmdBufferCore core;
    core.SetSimulationTime(10, 20);
    core.InstallAsCurrent();
    ASSERT_EQ(CMwCmdBufferCore::Current(), &core);

    // An empty optional compares unequal to nullptr, so a thread that stored nothing cannot pass
    // for one that saw no current core.
    std::optional<CMwCmdBufferCore*> seenBefore;
    std::optional<CMwCmdBufferCore*> seenAfterInstall;
    CMwCmdBufferCore other;
    std::thread thread([&] {
        seenBefore = CMwCmdBufferCore::Current();
        other.InstallAsCurrent();
        seenAfterInstall = CMwCmdBufferCore::Current();
    });
    // Joining first makes the thread's writes visible here and keeps its captured locals alive
    // while it runs.
    thread.join();

    EXPECT_EQ(seenBefore, nullptr);
    EXPECT_EQ(seenAfterInstall, &other);
    // The other thread's install did not touch this thread.
    EXPECT_EQ(CMwCmdBufferCore::Current(), &core);
    EXPECT_EQ(CMwCmdBufferCore::Current()->Timer().GetSchemePeriod(), 10u);
    EXPECT_EQ(CMwCmdBufferCore::Current()->Timer().GetTickTime(), 20u);
}

TEST(CMwCmdBufferCore, RestoreCurrentPutsBackAnyCoreOrNull)
{
    CurrentCoreGuard guard;
    CMwCmdBufferCore first;
    CMwCmdBufferCore second;
    first.InstallAsCurrent();
    CMwCmdBufferCore* const saved = CMwCmdBufferCore::Current();
    second.InstallAsCurrent();
    EXPECT_EQ(CMwCmdBufferCore::Current(), &second);
    CMwCmdBufferCore::RestoreCurrent(saved);
    EXPECT_EQ(CMwCmdBufferCore::Current(), &first);
    CMwCmdBufferCore::RestoreCurrent(nullptr);
    EXPECT_EQ(CMwCmdBufferCore::Current(), nullptr);
}

TEST(CMwCmdBufferCore, DestroyingTheCurrentCoreLeavesNoDanglingCurrent)
{
    CurrentCoreGuard guard;
    CMwCmdBufferCore kept;
    kept.InstallAsCurrent();
    {
        CMwCmdBufferCore notCurrent;
    }
    EXPECT_EQ(CMwCmdBufferCore::Current(), &kept);
    {
        CMwCmdBufferCore temporary;
        temporary.InstallAsCurrent();
    }
    // Null, not kept: installing does not stack, so the core installed earlier does not come back.
    EXPECT_EQ(CMwCmdBufferCore::Current(), nullptr);
}

TEST(CMwCmdBufferCore, SetSimulationTimeSetsTheClockAndResetClearsIt)
{
    CurrentCoreGuard guard;
    // Starts from no current core, so the check after SetSimulationTime would notice an install.
    CMwCmdBufferCore::RestoreCurrent(nullptr);
    CMwCmdBufferCore core;
    EXPECT_EQ(core.Timer().GetSchemePeriod(), 0u);
    // A tick time close to the 32-bit limit has to come back unchanged.
    core.SetSimulationTime(10, 0xFFFFFFF0u);
    EXPECT_EQ(CMwCmdBufferCore::Current(), nullptr);  // setting the clock installs nothing
    EXPECT_EQ(core.Timer().GetSchemePeriod(), 10u);
    EXPECT_EQ(core.Timer().GetTickTime(), 0xFFFFFFF0u);

    int runs = 0;
    // This command must never run: Reset drops both buffers, the empty one included, and runs
    // stays 0.
    core.AddCmdBuffer().Add([&] { ++runs; });
    core.AddCmdBuffer();
    EXPECT_EQ(core.CmdBufferCount(), 2u);

    core.Reset();
    EXPECT_EQ(core.Timer().GetSchemePeriod(), 0u);
    EXPECT_EQ(core.Timer().GetTickTime(), 0u);
    EXPECT_EQ(core.CmdBufferCount(), 0u);
    EXPECT_EQ(runs, 0);
}

TEST(CMwCmdBuffer, RunsCommandsInOrderOnce)
{
    CMwCmdBuffer buffer;
    std::vector<int> order;
    buffer.Add([&] { order.push_back(1); });
    buffer.Add({});  // nothing to run: not kept
    // Adds to the buffer while that buffer is running. The first run leaves order at 1, 2 with one
    // command waiting, and the second run appends 3.
    buffer.Add([&] {
        order.push_back(2);
        buffer.Add([&] { order.push_back(3); });  // waits for the next run
    });
    EXPECT_EQ(buffer.Count(), 2u);

    buffer.Run();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(buffer.Count(), 1u);
    buffer.Run();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(buffer.IsEmpty());
}

}  // namespace c_mw_cmd_buffer_core_test
