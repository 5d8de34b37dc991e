#pragma once

// How an entry point hands its session's facts to the code it runs: the
// uploaded blocks in the registered kernels; compiled with
// VANTOREL_SESSION_LINKED_FACTS, into the LTO-IR that a session links with
// its own facts, the functions those facts define, where every fact is a
// constant. CUDA only.

#include "engine/core/Types.h"
#include "simulation/gpu_kernels/SessionFacts.h"

namespace vantorel::simulation::gpu_kernels {

#if VANTOREL_SESSION_LINKED_FACTS

}  // namespace vantorel::simulation::gpu_kernels

// Defined by the session's compiled facts.
namespace vantorel::simulation::cuda::research {
template <unsigned int Index>
__device__ unsigned int VantorelSessionTuningWord();
}
extern "C" __device__ const unsigned char* VantorelSessionConfigurationBytes();
extern "C" __device__ const unsigned char* VantorelSessionSceneBytes();
extern "C" __device__ unsigned long long VantorelSessionConfigurationBase();
extern "C" __device__ unsigned long long VantorelSessionSceneBase();

namespace vantorel::simulation::gpu_kernels {

struct LinkedSessionFacts {
    __device__ const u8* ConfigurationBytes() const { return VantorelSessionConfigurationBytes(); }
    __device__ const u8* SceneBytes() const { return VantorelSessionSceneBytes(); }
    __device__ const u8* ConfigurationBase() const
    {
        return reinterpret_cast<const u8*>(VantorelSessionConfigurationBase());
    }
    __device__ const u8* SceneBase() const { return reinterpret_cast<const u8*>(VantorelSessionSceneBase()); }
    template <u32 Index>
    __device__ u32 TuningWord() const
    {
        return cuda::research::VantorelSessionTuningWord<Index>();
    }
};

__device__ inline LinkedSessionFacts KernelFacts(const u8*, const u8*)
{
    return {};
}

#else

__device__ inline UploadedSessionFacts KernelFacts(const u8* scene, const u8* configuration)
{
    return {configuration, scene};
}

#endif

}  // namespace vantorel::simulation::gpu_kernels
