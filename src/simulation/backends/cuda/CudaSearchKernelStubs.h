#pragma once

#include "engine/core/Types.h"
#include "simulation/backends/cuda/CudaSearchLaunchPlan.h"
#include "simulation/gpu_kernels/SearchKernelParameters.h"
#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"

// The host stubs through which the runtime launches the registered search
// kernels, found by the parameter record each kernel takes. Null for a
// kernel the device code does not define: a launch of it fails as a
// missing kernel. GPU builds only.
namespace vantorel::simulation {

const void* CudaSearchKernelStub(const cuda_search_detail::SeedCandidateBestSamplesParameters&) noexcept;
const void* CudaSearchKernelStub(const cuda_search_detail::GenerateSearchCandidatesParameters&) noexcept;
const void* CudaSearchKernelStub(const cuda_search_detail::EncodeSearchCandidateEditsParameters&) noexcept;
const void* CudaSearchKernelStub(const cuda_search_detail::RefineSearchFinishTimesParameters&) noexcept;
const void* CudaSearchKernelStub(const cuda_search_detail::CaptureSearchWinnerStateParameters&) noexcept;
const void* CudaSearchKernelStub(const cuda_search_detail::FinalizeSearchBatchParameters&) noexcept;

// One of the 36 registered simulation variants: its state type, stunts and
// tick encoding, its handling, and its launch bound (24 the dense tail, 17
// the tail, any other value the throughput variant). The kernel reads the
// handling and the tick encoding from its session, so the variants of one
// state type and bound share its instance. Null for a state, stunts and
// ticks that no variant combines.
const void* CudaRegisteredSimulationStub(const CudaRegisteredSimulationVariant& variant,
                                         CudaHandlingSpecialization handling, u32 minimumBlocks) noexcept;

}  // namespace vantorel::simulation
