#pragma once

#include "engine/core/Types.h"
#include "simulation/gpu_layouts/CudaHostStaticConfiguration.h"

struct ReplaySimulationDefinition;

namespace vantorel::simulation {

// Callers report the number; there is no name table.
enum class CudaStaticConfigurationBuildResult : u8 {
    Success = 0,
    InvalidSource = 1,
    CurveOverflow = 2,
    TransmissionOverflow = 3,
    MaterialOverflow = 4,
    CollisionShapeOverflow = 5,
    ForceFieldOverflow = 6,
    WaterCellOverflow = 7,
    WaterPlaneOverflow = 8,
    AllocationFailed = 9,
};

// Flattens a run's definition into the GPU static configuration: the car's
// parameters, tuning, curves and gear tables, wheels, collision shapes with
// body poses and traversal order, materials, force fields and water, hashed
// over its packed image. Writes destination only on success.
CudaStaticConfigurationBuildResult BuildCudaHostStaticConfiguration(
    const ReplaySimulationDefinition& source, CudaHostStaticConfiguration* destination,
    const CudaStaticConfigurationBuildLimits& limits = {}) noexcept;

}  // namespace vantorel::simulation
