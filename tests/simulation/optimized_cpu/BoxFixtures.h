#pragma once

#include "engine/core/math/GmBoxAligned.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticBounds.h"

#include <cstdint>
#include <random>
#include <vector>

namespace optimized_cpu_test {

inline GmBoxAligned Box(float cx, float cy, float cz, float hx, float hy, float hz)
{
    return {{cx, cy, cz}, {hx, hy, hz}};
}

inline GmBoxAligned Cube(float cx, float cy, float cz, float half)
{
    return Box(cx, cy, cz, half, half, half);
}

// Boxes scattered over [-extent, extent]^3 with half extents up to maxHalf,
// some of them flat on one axis.
inline std::vector<GmBoxAligned> ScatteredBoxes(std::size_t count, float extent, float maxHalf, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> position(-extent, extent);
    std::uniform_real_distribution<float> half(0.0f, maxHalf);
    std::vector<GmBoxAligned> boxes;
    boxes.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        GmBoxAligned box = Box(position(random), position(random), position(random), half(random), half(random),
                               half(random));
        if (i % 7 == 0) {
            box.halfExtents.y = 0.0f;
        }
        boxes.push_back(box);
    }
    return boxes;
}

// The indices a brute-force scan accepts with the scalar overlap test.
inline std::vector<std::uint32_t> BruteForceOverlaps(const std::vector<GmBoxAligned>& boxes, const GmBoxAligned& query)
{
    std::vector<std::uint32_t> found;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (vantorel::simulation::OptimizedCpuStaticBoundsOverlap(query, boxes[i]) != 0) {
            found.push_back(static_cast<std::uint32_t>(i));
        }
    }
    return found;
}

}  // namespace optimized_cpu_test
