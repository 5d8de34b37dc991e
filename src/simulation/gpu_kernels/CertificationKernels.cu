// The entry points that certify pieces of the simulation one thread at a
// time: stunt commands on a race record, single pieces of a physics step,
// and the pieces outside the step. Registered build only.

#include "simulation/gpu_kernels/KernelFacts.cuh"
#include "simulation/gpu_kernels/PieceCertificationKernels.h"
#include "simulation/gpu_kernels/StepPieceExecution.h"
#include "simulation/gpu_kernels/StuntCommandExecution.h"
#include "simulation/gpu_kernels/TimelineKernelRecords.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"
#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"

namespace vantorel::simulation::gpu_kernels {

// One thread.
__global__ void ExecuteStuntCommandsKernel(CudaRaceState* raceState, const CudaStuntCommand* commands,
                                           u32 commandCount, cuda_timeline_detail::DeviceStuntResult* result)
{
    if (blockIdx.x != 0 || threadIdx.x != 0) {
        return;
    }
    ExecuteStuntCommands(cuda_timeline_detail::ExecuteStuntCommandsParameters{raceState, commands, commandCount, result});
}

// One thread.
__global__ void ExecuteStepPieceKernel(const u8* deviceScene, const u8* deviceStaticConfiguration,
                                       CudaCandidateState* state,
                                       cuda::collision::CudaCollisionScratch* collisionScratch, u32 piece, float dt,
                                       cuda_timeline_detail::DeviceStepPieceResult* result)
{
    if (blockIdx.x != 0 || threadIdx.x != 0) {
        return;
    }
    ExecuteStepPiece(KernelFacts(deviceScene, deviceStaticConfiguration),
                     cuda_timeline_detail::ExecuteStepPieceParameters{deviceScene, deviceStaticConfiguration, state,
                                                                      collisionScratch, piece, dt, result});
}

// The single-piece certification kernels, each one thread of the registered
// build.

__global__ void OrderCollisionsKernel(cuda::collision::CudaCollision* collisions, u32 count)
{
    if (blockIdx.x != 0 || threadIdx.x != 0) {
        return;
    }
    OrderCollisions(cuda_timeline_detail::OrderCollisionsParameters{collisions, count});
}

__global__ void PlaceShapeWorldPoseKernel(const CudaVehicleCollisionShape* shapes, u32 shapeCount,
                                          const CudaCandidateState* state, u32 shapeIndex,
                                          cuda_timeline_detail::DeviceShapeWorldPoseResult* result)
{
    if (blockIdx.x != 0 || threadIdx.x != 0) {
        return;
    }
    PlaceShapeWorldPose(cuda_timeline_detail::PlaceShapeWorldPoseParameters{shapes, shapeCount, state, shapeIndex, result});
}

__global__ void JudgeRaceContactKernel(CudaCandidateState* state, const CudaSceneActor* actor)
{
    if (blockIdx.x != 0 || threadIdx.x != 0) {
        return;
    }
    JudgeRaceContact(cuda_timeline_detail::JudgeRaceContactParameters{state, actor});
}

__global__ void IntegratePreCollisionDynamicsKernel(CudaDynamicBodyState* bodies, const float* steps, u32 count)
{
    if (blockIdx.x != 0 || threadIdx.x != 0) {
        return;
    }
    IntegratePreCollisionDynamics(cuda_timeline_detail::IntegratePreCollisionDynamicsParameters{bodies, steps, count});
}

}  // namespace vantorel::simulation::gpu_kernels
