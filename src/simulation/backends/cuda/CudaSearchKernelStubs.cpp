/*
 * Turns a parameter record, or a simulation variant and launch bound, into the host stub address
 * that a runtime launch needs. For the other kernels the record's type picks the overload; the
 * simulation kernel is picked at run time from its template instances. Both routes end in
 * StubTaking, which compares record and kernel at compile time before the address loses its type.
 */
#include "simulation/backends/cuda/CudaSearchKernelStubs.h"

#include "simulation/backends/cuda/CudaKernelParameters.h"
#include "simulation/backends/cuda/CudaSearchKernelEntryPoints.h"
#include "simulation/backends/cuda/CudaSearchKernelVariants.h"
#include "simulation/backends/cuda/CudaSimulationKernelArguments.h"

namespace vantorel::simulation {

namespace cuda_search_kernel_stubs_detail {

namespace k = gpu_kernels;

// A kernel's stub, once its record is known to pass exactly its parameters.
template<typename Record, typename... Parameters>
const void* StubTaking(void (*entry)(Parameters...)) noexcept
{
    // This is the last place where the parameter types are known. A record that differs from the
    // kernel would otherwise compile and pass misaligned or misread arguments at launch.
    static_assert(CudaKernelRecordFits<Record, void(Parameters...)>,
                  "the record's fields are not the kernel's parameters in order");
    return reinterpret_cast<const void*>(entry);
}

// The record only supplies its type for deduction; its values are not read, so a record that is
// not yet filled in will do.
template<typename Record, typename... Parameters>
const void* StubTaking(const Record&, void (*entry)(Parameters...)) noexcept
{
    return StubTaking<Record>(entry);
}

// The bound is a run-time value but a template argument of the kernel, so each case names its own
// instance. All three have to exist at link time, even if only one is launched.
template<typename State, bool Stunts>
const void* SimulationStub(u32 minimumBlocks) noexcept
{
    switch (CudaSearchKernelVariantFor(minimumBlocks)) {
    case CudaSearchKernelVariant::Throughput:
        return StubTaking<CudaSimulationKernelArguments>(
            &k::SimulateSearchCandidatesKernel<State, Stunts, CudaThroughputMinimumBlocks>);
    case CudaSearchKernelVariant::Tail:
        return StubTaking<CudaSimulationKernelArguments>(
            &k::SimulateSearchCandidatesKernel<State, Stunts, CudaTailMinimumBlocks>);
    case CudaSearchKernelVariant::DenseTail:
        return StubTaking<CudaSimulationKernelArguments>(
            &k::SimulateSearchCandidatesKernel<State, Stunts, CudaDenseTailMinimumBlocks>);
    }
    // Reached only for a value outside the enumeration. Leaving out a default lets the compiler
    // warn when a variant is added without a case.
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
    // The physics state is enough here, because CudaSearchRunsStuntRules keeps finish time
    // searches off the full state.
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
                                         CudaHandlingSpecialization, u32 minimumBlocks) noexcept
{
    namespace d = cuda_search_kernel_stubs_detail;
    using State = CudaSimulationStateType;
    // Plain and other ticks share an instance, so both spellings of the physics variant are
    // accepted.
    if (variant == CudaRegisteredSimulationVariant{State::Physics, false, true} ||
        variant == CudaRegisteredSimulationVariant{State::Physics, false, false}) {
        return d::SimulationStub<CudaCandidatePhysicsState, false>(minimumBlocks);
    }
    // The full state is registered only with stunts and without plain ticks; {Full, true, true}
    // falls through to null.
    if (variant == CudaRegisteredSimulationVariant{State::Full, true, false}) {
        return d::SimulationStub<CudaCandidateState, true>(minimumBlocks);
    }
    return nullptr;
}

}  // namespace vantorel::simulation
