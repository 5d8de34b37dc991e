#pragma once

#include "engine/core/Types.h"
#include "simulation/gpu_kernels/SearchKernelRecords.h"

namespace vantorel::simulation {

// One winner reduction: the best of sampleCount samples, in the order that
// BetterSample gives for the target's direction, into output; the storage
// is the reduction's temporary storage.
struct CudaWinnerReduction {
    const cuda_search_detail::DeviceSample* samples = nullptr;
    u64 sampleCount = 0;
    cuda_search_detail::DeviceSample* output = nullptr;
    void* storage = nullptr;
    u64 storageBytes = 0;
    bool maximise = false;
};

// The CUB device-wide reduction from the empty sample on the default
// stream, compiled by the CUDA compiler (CudaWinnerReduction.cu); both
// return CUDA runtime error numbers. GPU builds only.
// The temporary storage the reduction needs; storage and storageBytes are not read.
int CudaWinnerReductionStorageBytes(const CudaWinnerReduction& reduction, u64* bytes) noexcept;
// Queues the reduction.
int CudaReduceWinnerOnDevice(const CudaWinnerReduction& reduction) noexcept;

}  // namespace vantorel::simulation
