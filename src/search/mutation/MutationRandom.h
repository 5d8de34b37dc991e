#pragma once

#include "simulation/search_arithmetic/MutationDraws.h"

#include <cstdint>
#include <vector>

// The random draws of every mutation: the GPU's candidate generation draws
// with the same code, so a candidate id means the same mutation on both.
namespace quenwick {

using MutationEngine = vantorel::simulation::gpu_kernels::MutationTwister;

using vantorel::simulation::gpu_kernels::DrawBetween;
using vantorel::simulation::gpu_kernels::DrawInRange;
using vantorel::simulation::gpu_kernels::DrawNewSteeringValue;
using vantorel::simulation::gpu_kernels::DrawShuffleIndex;
using vantorel::simulation::gpu_kernels::DrawUniformBelow;
using vantorel::simulation::gpu_kernels::DrawUniformUpTo;

// A fresh engine over the seed words [seed, index low 32, index high 32, stream].
inline MutationEngine SeedMutationEngine(std::uint32_t seed, std::uint64_t iterationIndex, std::uint32_t stream)
{
    return vantorel::simulation::gpu_kernels::SeedMutationTwister(seed, iterationIndex, stream);
}

// The forward shuffle: for i from 1, the element i swaps with a draw in [0, i].
template <class T>
void ShuffleForMutation(MutationEngine& engine, std::vector<T>& values)
{
    vantorel::simulation::gpu_kernels::ShuffleForward(engine, values.data(), values.size());
}

}  // namespace quenwick
