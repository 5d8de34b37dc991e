#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmVec3.h"

#include <bit>
#include <cstring>
#include <random>

// The seeded draws of the random states the kernels' pieces are compared on,
// and the comparisons: bit for bit, never within a tolerance.
namespace gpu_kernels_test {

struct Draw {
    std::mt19937 random;

    float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(random); }
    u32 Below(u32 n) { return std::uniform_int_distribution<u32>(0, n - 1)(random); }
    GmVec3 Vector(float range) { return {Uniform(-range, range), Uniform(-range, range), Uniform(-range, range)}; }
    GmMat3 Matrix(float range) { return {Vector(range), Vector(range), Vector(range)}; }
    // Released three times in ten, else anywhere up to fully pressed.
    float Pedal() { return Chance(0.3) ? 0.0f : Uniform(0.0f, 1.0f); }
};

template <typename T>
bool SameBytes(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

inline bool SameBits(float a, float b)
{
    return std::bit_cast<u32>(a) == std::bit_cast<u32>(b);
}

inline bool SameBits(const GmVec3& a, const GmVec3& b)
{
    return SameBytes(a, b);
}

}  // namespace gpu_kernels_test
