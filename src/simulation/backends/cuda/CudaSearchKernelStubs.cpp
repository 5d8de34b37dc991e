#include "simulation/backends/cuda/CudaSearchKernelStubs.h"

#include "simulation/backends/cuda/CudaKernelParameters.h"
#include "simulation/backends/cuda/CudaSearchKernelEntryPoints.h"
#include "simulation/backends/cuda/CudaSearchKernelVariants.h"
#include "simulation/backends/cuda/CudaSimulationKernelArguments.h"

namespace vantorel::simulation {

namespace cuda_search_kernel_stubs_detail {

namespace k = gpu_kernels;
using H = CudaHandlingSpecialization;

// A kernel's stub, once its record is known to pass exactly its parameters.
template<typename Record, typename... Parameters>
const void* StubTaking(void (*entry)(Parameters...)) noexcept
{
    static_assert(CudaKernelRecordFits<Record, void(Parameters...)>,
                  "the record's fields are not the kernel's parameters in order");
    return reinterpret_cast<const void*>(entry);
}

template<typename Record, typename... Parameters>
const void* StubTaking(const Record&, void (*entry)(Parameters...)) noexcept
{
    return StubTaking<Record>(entry);
}

template<typename State, bool Stunts, bool Plain, H Handling>
const void* SimulationStub(u32 minimumBlocks) noexcept
{
    switch (CudaSearchKernelVariantFor(minimumBlocks)) {
    case CudaSearchKernelVariant::Throughput:
        return StubTaking<CudaSimulationKernelArguments>(
            &k::SimulateSearchCandidatesKernel<State, Stunts, Plain, Handling, CudaThroughputMinimumBlocks>);
    case CudaSearchKernelVariant::Tail:
        return StubTaking<CudaSimulationKernelArguments>(
            &k::SimulateSearchCandidatesKernel<State, Stunts, Plain, Handling, CudaTailMinimumBlocks>);
    case CudaSearchKernelVariant::DenseTail:
        return StubTaking<CudaSimulationKernelArguments>(
            &k::SimulateSearchCandidatesKernel<State, Stunts, Plain, Handling, CudaDenseTailMinimumBlocks>);
    }
    return nullptr;
}

template<typename State, bool Stunts, bool Plain>
const void* SimulationStub(H handling, u32 minimumBlocks) noexcept
{
    switch (handling) {
    case H::Generic:
        return SimulationStub<State, Stunts, Plain, H::Generic>(minimumBlocks);
    case H::Legacy:
        return SimulationStub<State, Stunts, Plain, H::Legacy>(minimumBlocks);
    case H::GearedDriveDry:
        return SimulationStub<State, Stunts, Plain, H::GearedDriveDry>(minimumBlocks);
    case H::GearedDriveWater:
        return SimulationStub<State, Stunts, Plain, H::GearedDriveWater>(minimumBlocks);
    }
    return nullptr;
}

}  // namespace cuda_search_kernel_stubs_detail

const void* CudaSearchKernelStub(const cuda_search_detail::SeedCandidateBestSamplesParameters& record) noexcept
{
    return cuda_search_kernel_stubs_detail::StubTaking(record, &gpu_kernels::SeedCandidateBestSamplesKernel);
}

const void* CudaSearchKernelStub(const cuda_search_detail::GenerateSearchCandidatesParameters& record) noexcept
{
    return cuda_search_kernel_stubs_detail::StubTaking(record, &gpu_kernels::GenerateSearchCandidatesKernel);
}

const void* CudaSearchKernelStub(const cuda_search_detail::EncodeSearchCandidateEditsParameters& record) noexcept
{
    return cuda_search_kernel_stubs_detail::StubTaking(record, &gpu_kernels::EncodeSearchCandidateEditsKernel);
}

const void* CudaSearchKernelStub(const cuda_search_detail::RefineSearchFinishTimesParameters& record) noexcept
{
    return cuda_search_kernel_stubs_detail::StubTaking(
        record, &gpu_kernels::RefineSearchFinishTimesKernel<CudaCandidatePhysicsState>);
}

const void* CudaSearchKernelStub(const cuda_search_detail::CaptureSearchWinnerStateParameters& record) noexcept
{
    return cuda_search_kernel_stubs_detail::StubTaking(record, &gpu_kernels::CaptureSearchWinnerStateKernel);
}

const void* CudaSearchKernelStub(const cuda_search_detail::FinalizeSearchBatchParameters& record) noexcept
{
    return cuda_search_kernel_stubs_detail::StubTaking(record, &gpu_kernels::FinalizeSearchBatchKernel);
}

const void* CudaRegisteredSimulationStub(const CudaRegisteredSimulationVariant& variant,
                                         CudaHandlingSpecialization handling, u32 minimumBlocks) noexcept
{
    namespace d = cuda_search_kernel_stubs_detail;
    using State = CudaSimulationStateType;
    if (variant == CudaRegisteredSimulationVariant{State::Physics, false, true}) {
        return d::SimulationStub<CudaCandidatePhysicsState, false, true>(handling, minimumBlocks);
    }
    if (variant == CudaRegisteredSimulationVariant{State::Physics, false, false}) {
        return d::SimulationStub<CudaCandidatePhysicsState, false, false>(handling, minimumBlocks);
    }
    if (variant == CudaRegisteredSimulationVariant{State::Full, true, false}) {
        return d::SimulationStub<CudaCandidateState, true, false>(handling, minimumBlocks);
    }
    return nullptr;
}

}  // namespace vantorel::simulation
