// The entry points of whole timelines: a batch's candidates run through
// their ticks, and their finish refinement. Registered build only.

#include "simulation/gpu_kernels/KernelFacts.cuh"
#include "simulation/gpu_kernels/TimelineCandidateRun.h"
#include "simulation/gpu_kernels/TimelineFinishRefinement.h"
#include "simulation/gpu_kernels/TimelineKernelRecords.h"
#include "simulation/gpu_layouts/CudaControlTimeline.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"

namespace vantorel::simulation::gpu_kernels {

// One block of one thread per candidate.
__global__ void ExecuteTimelineKernel(const u8* deviceScene, const u8* deviceStaticConfiguration,
                                      CudaCandidateState* states,
                                      const cuda_timeline_detail::DeviceTimelineDescriptor* descriptors,
                                      const CudaControlTick* ticks, CudaTimelineObservation* observations,
                                      cuda_timeline_detail::DeviceTimelineResult* results,
                                      cuda::collision::CudaCollisionScratch* collisionScratch, const u32* cancellation,
                                      u32 candidateCount)
{
    const u32 candidate = blockIdx.x;
    if (threadIdx.x != 0 || candidate >= candidateCount) {
        return;
    }
    ExecuteTimelineCandidate(KernelFacts(deviceScene, deviceStaticConfiguration),
                             cuda_timeline_detail::ExecuteTimelineParameters{
                                 deviceScene, deviceStaticConfiguration, states, descriptors, ticks, observations,
                                 results, collisionScratch, cancellation, candidateCount},
                             candidate);
}

// One block of one thread per candidate.
__global__ void RefineFinishTimesKernel(const u8* deviceScene, const u8* deviceStaticConfiguration,
                                        CudaCandidateState* states,
                                        const cuda_timeline_detail::DeviceTimelineDescriptor* descriptors,
                                        const CudaControlTick* ticks, const u8* refinementFlags,
                                        cuda::finish::Refinement* refinements,
                                        cuda::collision::CudaCollisionScratch* collisionScratch, u32 candidateCount)
{
    const u32 candidate = blockIdx.x;
    if (threadIdx.x != 0 || candidate >= candidateCount) {
        return;
    }
    RefineTimelineFinishTime(KernelFacts(deviceScene, deviceStaticConfiguration),
                             cuda_timeline_detail::RefineFinishTimesParameters{
                                 deviceScene, deviceStaticConfiguration, states, descriptors, ticks, refinementFlags,
                                 refinements, collisionScratch, candidateCount},
                             candidate);
}

}  // namespace vantorel::simulation::gpu_kernels
