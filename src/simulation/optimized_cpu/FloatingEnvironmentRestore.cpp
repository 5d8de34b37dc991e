/*
 * Pairs the capture in the constructor with at most one write-back, made by Restore or the
 * destructor, whichever comes first.
 */
#include "simulation/optimized_cpu/FloatingEnvironmentRestore.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace vantorel::simulation {

FloatingEnvironmentRestore::FloatingEnvironmentRestore() noexcept
{
    captured_ = std::fegetenv(&environment_) == 0;
#if defined(__SSE2__)
    mxcsr_ = _mm_getcsr();
#endif
}

FloatingEnvironmentRestore::~FloatingEnvironmentRestore()
{
    Restore();
}

bool FloatingEnvironmentRestore::Restore() noexcept
{
    if (restored_ || !captured_) {
        return true;
    }
    // Set before the attempt, so a failed write-back is not repeated.
    restored_ = true;
    bool restored = std::fesetenv(&environment_) == 0;
#if defined(__SSE2__)
    // Written after fesetenv, which may itself load MXCSR, so the saved value is the one that
    // stays.
    _mm_setcsr(mxcsr_);
    restored = restored && _mm_getcsr() == mxcsr_;
#endif
    return restored;
}

}  // namespace vantorel::simulation
