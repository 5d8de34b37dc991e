#pragma once

#include "engine/core/Types.h"

#include <cfenv>

class CMwCmdBufferCore;

namespace dodo::simulation {

// SSE control and status: every exception masked, round to nearest, no
// flush-to-zero or denormals-are-zero, no status flag raised.
inline constexpr u32 DeterministicMxcsr = 0x1f80u;

// The guard under which a thread simulates. While one is established, the
// thread rounds to nearest with the SSE register in its fixed state and the
// game's random sequence restarted at its seed. Leaving it puts back the
// floating-point environment, the thread's current command buffer and its
// random state, also when an exception unwinds through it.
//
// A scope opened inside another on the same thread, or while a file
// parameter frame is pushed, is never established; restoring it does nothing.
class DeterministicExecutionScope {
public:
    DeterministicExecutionScope() noexcept;
    ~DeterministicExecutionScope();
    DeterministicExecutionScope(const DeterministicExecutionScope&) = delete;
    DeterministicExecutionScope& operator=(const DeterministicExecutionScope&) = delete;
    DeterministicExecutionScope(DeterministicExecutionScope&&) = delete;
    DeterministicExecutionScope& operator=(DeterministicExecutionScope&&) = delete;

    bool Established() const noexcept { return established_; }
    // Leaves deterministic mode once; false when something could not be put
    // back cleanly (the rest is restored all the same). Later calls return true.
    bool Restore() noexcept;

    // Whether the calling thread is inside an established scope.
    static bool IsActive() noexcept;

private:
    std::fenv_t savedEnvironment_{};
    CMwCmdBufferCore* savedCommandBuffer_ = nullptr;
    u32 savedRandomState_ = 1;
    u32 savedMxcsr_ = 0;
    bool environmentCaptured_ = false;
    bool established_ = false;
    bool restored_ = false;
    bool ownsActiveScope_ = false;
};

}  // namespace dodo::simulation
