// The winner reduction, compiled by the CUDA compiler into the backend
// under the kernels' floating-point rules, for the devices the registered
// kernels serve.

#include "simulation/backends/cuda/CudaWinnerReduction.h"

#include "simulation/gpu_kernels/CandidateScoring.h"

#include <cub/device/device_reduce.cuh>

#include <cstddef>

namespace vantorel::simulation {

namespace cuda_winner_reduction_detail {

int Reduce(const CudaWinnerReduction& reduction, void* storage, std::size_t& storageBytes)
{
    const cudaError_t error =
        cub::DeviceReduce::Reduce(storage, storageBytes, reduction.samples, reduction.output, reduction.sampleCount,
                                  cuda_search_detail::BetterSample{reduction.maximise},
                                  cuda_search_detail::DeviceSample{}, cudaStream_t{nullptr});
    return static_cast<int>(error);
}

}  // namespace cuda_winner_reduction_detail

int CudaWinnerReductionStorageBytes(const CudaWinnerReduction& reduction, u64* bytes) noexcept
{
    std::size_t storageBytes = 0;
    const int error = cuda_winner_reduction_detail::Reduce(reduction, nullptr, storageBytes);
    *bytes = storageBytes;
    return error;
}

int CudaReduceWinnerOnDevice(const CudaWinnerReduction& reduction) noexcept
{
    std::size_t storageBytes = reduction.storageBytes;
    return cuda_winner_reduction_detail::Reduce(reduction, reduction.storage, storageBytes);
}

}  // namespace vantorel::simulation
