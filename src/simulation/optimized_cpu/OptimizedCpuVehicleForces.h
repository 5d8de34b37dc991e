#pragma once

// The compiled vehicle forces as the runtime reaches them: the per-run
// routing context and the corpus force pass that consults it.
#include "simulation/optimized_cpu/OptimizedCpuVehicleForceRouting.h"
