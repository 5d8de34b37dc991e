#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/binary32/PortableElementaryFunctions.h"
#include "engine/core/math/GmVec3.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"

// The collision replacements of the car body after detection: the queued
// pushes out of the static scene merged into one and applied to the body's
// position, in the reference dynamics' order.
namespace vantorel::simulation::gpu_kernels {

// A merged replacement is shortened by this much; one no longer than it is
// dropped.
inline constexpr float BodyReplacementShortening = 0.01f;
// A sum no longer than this is not projected onto.
inline constexpr float BodyReplacementSquaredLengthEpsilon = 1.0e-10f;

// The queue of a candidate's state: the inline replacements first, then the
// overflow ones, in the order they were added. Any state with the overflow
// array serves: the full record, or the one a search kernel steps.
template <typename State>
struct CandidateReplacements {
    State& state;

    VANTOREL_HOST_DEVICE u32 Count() const
    {
        return state.body.collisionReplacements.count + state.collisionReplacementOverflow.count;
    }
    VANTOREL_HOST_DEVICE const GmVec3& At(u32 index) const
    {
        const u32 inlineCount = state.body.collisionReplacements.count;
        return index < inlineCount ? state.body.collisionReplacements.values[index]
                                   : state.collisionReplacementOverflow.values[index - inlineCount];
    }
    // Activates the body. False, with nothing queued, once both arrays are full.
    VANTOREL_HOST_DEVICE bool Add(const GmVec3& replacement)
    {
        state.body.dynamicActive = 1;
        auto& inlineReplacements = state.body.collisionReplacements;
        auto& overflow = state.collisionReplacementOverflow;
        if (overflow.count == 0 && inlineReplacements.count < inlineReplacements.capacity) {
            inlineReplacements.values[inlineReplacements.count++] = replacement;
            return true;
        }
        if (overflow.count < overflow.capacity) {
            overflow.values[overflow.count++] = replacement;
            return true;
        }
        return false;
    }
};

template <typename State>
CandidateReplacements(State&) -> CandidateReplacements<State>;

namespace body_replacement_detail {

// z*z + (y*y + x*x)
VANTOREL_HOST_DEVICE inline float ReplacementLengthSquared(const GmVec3& v)
{
    return v.z * v.z + (v.y * v.y + v.x * v.x);
}

}  // namespace body_replacement_detail

// The queued replacements merged so that those pointing the same way do not
// add up, shortened along the result; zero when none is queued or the merge
// is too short.
template <typename Queue>
VANTOREL_HOST_DEVICE GmVec3 SynthesizedBodyReplacement(const Queue& queue)
{
    namespace d = body_replacement_detail;
    const u32 count = queue.Count();
    if (count == 0) {
        return {};
    }
    GmVec3 sum = queue.At(0);
    for (u32 index = 1; index < count; ++index) {
        const GmVec3 next = queue.At(index);
        GmVec3 work = sum;
        const float projection = (next.x * sum.x + sum.y * next.y) + sum.z * next.z;
        if (projection > 0.0f) {
            // Take out the part of the sum that the next one already covers.
            const float lengthSquared = d::ReplacementLengthSquared(sum);
            if (BodyReplacementSquaredLengthEpsilon < lengthSquared) {
                const float covered = lengthSquared < projection ? lengthSquared : projection;
                const float fraction = covered / lengthSquared;
                work = GmMath::Subtract(work, GmMath::Scale(work, fraction));
            }
        }
        sum = GmMath::Add(work, next);
    }
    const float lengthSquared = d::ReplacementLengthSquared(sum);
    const float shortening = BodyReplacementShortening;
    if (!(lengthSquared > shortening * shortening)) {
        return {};
    }
    const float inverseLength = 1.0f / GmMath::Sqrt(lengthSquared);
    const GmVec3 direction = GmMath::Scale(sum, inverseLength);
    return GmMath::Subtract(sum, GmMath::Scale(direction, shortening));
}

// The body's step after collision detection; the queue stays until the next
// step before collision clears it.
template <typename State>
VANTOREL_HOST_DEVICE void BodyPostCollisionStep(State& state)
{
    const GmVec3 replacement = SynthesizedBodyReplacement(CandidateReplacements{state});
    state.body.current.position = GmMath::Add(state.body.current.position, replacement);
}

}  // namespace vantorel::simulation::gpu_kernels
