#pragma once

#include "engine/core/Types.h"
#include "simulation/backends/cuda/CudaSearchExecutorImpl.h"
#include "simulation/backends/cuda/CudaSimulationKernelArguments.h"
#include "simulation/backends/cuda/CudaWinnerReduction.h"
#include "simulation/gpu_kernels/SearchKernelParameters.h"

namespace vantorel::simulation {

// The parameters of every kernel of one batch over the executor's buffers,
// in the kernels' own records. What several kernels take alike (the branch,
// the candidates' inputs, the edit and sparse storage laid out for this
// batch's size, the collision scratch) is filled in one place.
class CudaSearchBatchParameters {
public:
    CudaSearchBatchParameters(CudaSearchExecutor::Impl& impl, u64 firstCandidateId, u32 candidateCount,
                              bool baseline) noexcept;

    cuda_search_detail::SeedCandidateBestSamplesParameters Seed() const noexcept;
    cuda_search_detail::GenerateSearchCandidatesParameters Generation() const noexcept;
    cuda_search_detail::EncodeSearchCandidateEditsParameters EditEncoding() const noexcept;
    // Reads the system clock: the condition programs' current time.
    CudaSimulationKernelArguments Simulation() const noexcept;
    cuda_search_detail::RefineSearchFinishTimesParameters FinishRefinement() const noexcept;
    // Over the batch's samples and the incumbent's.
    CudaWinnerReduction WinnerReduction() const noexcept;
    cuda_search_detail::CaptureSearchWinnerStateParameters WinnerCapture() const noexcept;
    cuda_search_detail::FinalizeSearchBatchParameters Finalization() const noexcept;

private:
    using C = CudaSearchCapacityBuffer;
    using F = CudaSearchFixedBuffer;

    template<typename T>
    T* Data(C buffer) const noexcept
    {
        return static_cast<T*>(impl_.Capacity(buffer).Data());
    }
    template<typename T>
    T* Data(F buffer) const noexcept
    {
        return static_cast<T*>(impl_.Fixed(buffer).Data());
    }
    const volatile u32* Cancellation() const noexcept
    {
        return static_cast<const volatile u32*>(impl_.cancellationDevice);
    }
    template<typename Record>
    void SetBranch(Record& record) const noexcept;
    template<typename Record>
    void SetCandidateInputs(Record& record) const noexcept;

    CudaSearchExecutor::Impl& impl_;
    u64 firstCandidateId_ = 0;
    u32 candidateCount_ = 0;
    bool baseline_ = false;
    cuda_search_detail::SearchInputFlags flags_;
    cuda::candidate_events::CoalescedEditStorage editStorage_;
    cuda::sparse_candidate_events::Storage sparseStorage_;
    cuda_search_detail::SearchCollisionScratch collision_;
};

}  // namespace vantorel::simulation
