#include "debug_worker/worker/TickBoundary.h"

// The empty volatile statement with its memory clobber gives the function an
// effect, so an optimiser neither drops its calls nor folds it into another.
extern "C" [[gnu::noinline, gnu::used]] void quenwick_debugger_tick_boundary()
{
    asm volatile("" ::: "memory");
}
