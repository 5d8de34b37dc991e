/*
 * Puts the calling thread into a fixed floating-point and random state, and later puts the saved
 * state back. The constructor captures everything before it changes anything and counts itself
 * active last; the destructor, an explicit call and a failed setup all go through Restore. The
 * count and the saved state belong to one thread, so a scope must be restored on the thread that
 * made it.
 */
#include "engine/core/execution/DeterministicExecutionScope.h"

#include "engine/core/cmdbuffer/CMwCmdBufferCore.h"
#include "engine/core/func/GameRandomState.h"
#include "engine/resources/system/CSystemFidParameters.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#define DODO_SIMULATION_HAS_MXCSR 1
#else
#define DODO_SIMULATION_HAS_MXCSR 0
#endif

namespace dodo::simulation {

namespace deterministic_execution_scope_detail {

thread_local u32 activeExecutionScopeCount = 0;

#if DODO_SIMULATION_HAS_MXCSR
u32 ReadMxcsr() noexcept
{
    return _mm_getcsr();
}

// True when the register reads back what was written.
bool WriteMxcsr(u32 value) noexcept
{
    _mm_setcsr(value);
    return _mm_getcsr() == value;
}
#else
u32 ReadMxcsr() noexcept
{
    return 0;
}

// Without the register a write reports success, so setup and restore follow the same path on every
// platform.
bool WriteMxcsr(u32) noexcept
{
    return true;
}
#endif

}  // namespace deterministic_execution_scope_detail

namespace execution_scope = dodo::simulation::deterministic_execution_scope_detail;

DeterministicExecutionScope::DeterministicExecutionScope() noexcept
{
    if (execution_scope::activeExecutionScopeCount != 0 || CSystemFidParameters::ActiveScopeCount() != 0) {
        return;
    }
    if (std::fegetenv(&savedEnvironment_) != 0) {
        return;
    }
    // Set before any mode changes, so that Restore on the failure path below undoes a partial
    // setup.
    environmentCaptured_ = true;
    savedCommandBuffer_ = CMwCmdBufferCore::Current();
    savedRandomState_ = CaptureGameRandomState();
    savedMxcsr_ = execution_scope::ReadMxcsr();
    if (std::fesetround(FE_TONEAREST) != 0 || !execution_scope::WriteMxcsr(DeterministicMxcsr)
        || std::fegetround() != FE_TONEAREST) {
        Restore();
        return;
    }
    ResetGameRandomSequence();
    ++execution_scope::activeExecutionScopeCount;
    ownsActiveScope_ = true;
    established_ = true;
}

DeterministicExecutionScope::~DeterministicExecutionScope()
{
    Restore();
}

bool DeterministicExecutionScope::Restore() noexcept
{
    if (restored_) {
        return true;
    }
    // Set before the work, so the destructor does nothing after an explicit call.
    restored_ = true;
    if (!environmentCaptured_ && !ownsActiveScope_) {
        return true;
    }
    bool clean = true;
    // A frame left open inside the scope would outlive the run it belonged to.
    if (CSystemFidParameters::ActiveScopeCount() != 0) {
        CSystemFidParameters::StaticRelease();
        clean = false;
    }
    if (environmentCaptured_) {
        RestoreGameRandomState(savedRandomState_);
        CMwCmdBufferCore::RestoreCurrent(savedCommandBuffer_);
        if (std::fesetenv(&savedEnvironment_) != 0) {
            clean = false;
        }
        // Written after fesetenv, which may load this register too, so the separately saved value
        // is the one that stays.
        if (!execution_scope::WriteMxcsr(savedMxcsr_)) {
            clean = false;
        }
    }
    // A setup that failed never raised the count, so it must not lower it here.
    if (ownsActiveScope_) {
        if (execution_scope::activeExecutionScopeCount == 0) {
            clean = false;
        } else {
            --execution_scope::activeExecutionScopeCount;
        }
        ownsActiveScope_ = false;
    }
    established_ = false;
    return clean;
}

bool DeterministicExecutionScope::IsActive() noexcept
{
    return execution_scope::activeExecutionScopeCount != 0;
}

}  // namespace dodo::simulation
