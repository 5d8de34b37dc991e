#pragma once

#include "engine/core/HostDevice.h"

#include <cstddef>
#include <cstdint>

template <typename T>
struct GmSpring;

// A damped spring pulled towards its target. Plain record, embedded whole in
// the vehicle state and the GPU vehicle record; host-and-device code, so the
// kernels step it with the engine's own arithmetic.
template <>
struct GmSpring<float> {
    float stiffness = 40.0f;
    // Critical damping of the default stiffness: 2 * sqrt(40) in binary32.
    float damping = vantorel::BitCast<float>(std::uint32_t{0x414A62C2u});
    float value = 0.0f;
    float target = 0.0f;
    float velocity = 0.0f;

    VANTOREL_HOST_DEVICE void ClearVals()
    {
        value = 0.0f;
        target = 0.0f;
        velocity = 0.0f;
    }

    // One semi-implicit Euler step: the new velocity moves the value.
    VANTOREL_HOST_DEVICE void Integrate(float dt)
    {
        const float acceleration = (target - value) * stiffness - damping * velocity;
        velocity = acceleration * dt + velocity;
        value = dt * velocity + value;
    }
};

static_assert(sizeof(GmSpring<float>) == 20);
static_assert(offsetof(GmSpring<float>, stiffness) == 0 && offsetof(GmSpring<float>, damping) == 4
              && offsetof(GmSpring<float>, value) == 8 && offsetof(GmSpring<float>, target) == 12
              && offsetof(GmSpring<float>, velocity) == 16);
