#pragma once

#include "engine/core/Types.h"
#include "simulation/gpu_layouts/CudaPackedScene.h"
#include "simulation/gpu_layouts/CudaPackedStaticConfiguration.h"

#include <span>
#include <string>

namespace vantorel::simulation {

// What one session compiles into its own kernels: the two packed headers and
// the exact bytes of the car's collision shapes and tuning-curve keys, as
// they lie on the device.
struct CudaSessionFacts {
    const CudaPackedStaticConfigurationHeader& configuration;
    const CudaPackedSceneHeader& scene;
    std::span<const u8> collisionShapes;
    std::span<const u8> curveKeys;
};

// The CUDA source that turns every fact into a constant for the search
// kernels compiled for session linking: byte blocks with their accessors,
// one function per 32-bit word of the tuning and of the shapes, and the two
// device base pointers that are written after loading.
std::string GenerateCudaSessionFactsSource(const CudaSessionFacts& facts);

// One line per collision shape (bounds in hexadecimal floats, wheel and
// material), for comparing a session's shapes with the CPU's.
std::string DescribeCudaSessionCollisionShapes(std::span<const u8> collisionShapes, u32 stride);

// The number of shapes in the collision-shape bytes; none without a stride.
u32 CudaSessionCollisionShapeCount(std::span<const u8> collisionShapes, u32 stride) noexcept;

// The linker's architecture option of a compute capability: 8.6 gives "-arch=sm_86".
std::string CudaLinkArchitectureOption(int major, int minor);

}  // namespace vantorel::simulation
