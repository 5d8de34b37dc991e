#pragma once

#include "engine/core/Types.h"
#include "simulation/gpu_kernels/PieceCertificationParameters.h"
#include "simulation/gpu_kernels/TimelineKernelRecords.h"
#include "simulation/gpu_layouts/CudaCertificationRecords.h"
#include "simulation/gpu_layouts/CudaCollisionLayout.h"
#include "simulation/gpu_layouts/CudaControlTimeline.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"

// The timeline, stunt command and step piece kernels (TimelineKernels.cu and
// CertificationKernels.cu in simulation/gpu_kernels) as the host compiler
// sees them: a runtime launch names a kernel by the address of the
// host stub the CUDA compiler makes of the same name and type, so a
// declaration here that differs from the kernel names a stub that does not
// exist, and the library does not link. Host code only.
namespace vantorel::simulation::gpu_kernels {

void ExecuteTimelineKernel(const u8* deviceScene, const u8* deviceStaticConfiguration, CudaCandidateState* states,
                           const cuda_timeline_detail::DeviceTimelineDescriptor* descriptors,
                           const CudaControlTick* ticks, CudaTimelineObservation* observations,
                           cuda_timeline_detail::DeviceTimelineResult* results,
                           cuda::collision::CudaCollisionScratch* collisionScratch, const u32* cancellation,
                           u32 candidateCount);

void RefineFinishTimesKernel(const u8* deviceScene, const u8* deviceStaticConfiguration, CudaCandidateState* states,
                             const cuda_timeline_detail::DeviceTimelineDescriptor* descriptors,
                             const CudaControlTick* ticks, const u8* refinementFlags,
                             cuda::finish::Refinement* refinements,
                             cuda::collision::CudaCollisionScratch* collisionScratch, u32 candidateCount);

void ExecuteStuntCommandsKernel(CudaRaceState* raceState, const CudaStuntCommand* commands, u32 commandCount,
                                cuda_timeline_detail::DeviceStuntResult* result);

void ExecuteStepPieceKernel(const u8* deviceScene, const u8* deviceStaticConfiguration, CudaCandidateState* state,
                            cuda::collision::CudaCollisionScratch* collisionScratch, u32 piece, float dt,
                            cuda_timeline_detail::DeviceStepPieceResult* result);

// The certification kernels of single pieces outside the step.

void OrderCollisionsKernel(cuda::collision::CudaCollision* collisions, u32 count);

void PlaceShapeWorldPoseKernel(const CudaVehicleCollisionShape* shapes, u32 shapeCount, const CudaCandidateState* state,
                               u32 shapeIndex, cuda_timeline_detail::DeviceShapeWorldPoseResult* result);

void JudgeRaceContactKernel(CudaCandidateState* state, const CudaSceneActor* actor);

void IntegratePreCollisionDynamicsKernel(CudaDynamicBodyState* bodies, const float* steps, u32 count);

}  // namespace vantorel::simulation::gpu_kernels
