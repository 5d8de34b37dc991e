#pragma once

#include "engine/core/Types.h"
#include "engine/core/cmdbuffer/CMwCmdBuffer.h"
#include "engine/core/cmdbuffer/CMwTimerAdapter.h"

#include <deque>

// The engine's command-buffer core: it owns the simulation clock and the
// command buffers. Each thread has its own current core, so simulations on
// different threads read their own clocks.
class CMwCmdBufferCore {
public:
    CMwCmdBufferCore() = default;
    CMwCmdBufferCore(const CMwCmdBufferCore&) = default;
    CMwCmdBufferCore(CMwCmdBufferCore&&) = default;
    CMwCmdBufferCore& operator=(const CMwCmdBufferCore&) = default;
    CMwCmdBufferCore& operator=(CMwCmdBufferCore&&) = default;
    // A core that is current on the destroying thread stops being current
    // there, so no thread reads a dead clock.
    ~CMwCmdBufferCore();

    // The calling thread's current core, null until one is installed.
    static CMwCmdBufferCore* Current() noexcept;
    // Makes the given core (null allowed) the calling thread's current one.
    static void RestoreCurrent(CMwCmdBufferCore* core) noexcept;
    void InstallAsCurrent() noexcept;

    // Clears the clock and drops every command buffer.
    void Reset();
    // Sets the clock; does not install the core.
    void SetSimulationTime(u32 schemePeriod, u32 tickTime) { timer_.SetSimulationTime(schemePeriod, tickTime); }

    CMwTimerAdapter& Timer() { return timer_; }
    const CMwTimerAdapter& Timer() const { return timer_; }

    // A new empty buffer; references stay valid until Reset.
    CMwCmdBuffer& AddCmdBuffer();
    u32 CmdBufferCount() const { return static_cast<u32>(cmdBuffers_.size()); }

private:
    CMwTimerAdapter timer_;
    std::deque<CMwCmdBuffer> cmdBuffers_;
};
