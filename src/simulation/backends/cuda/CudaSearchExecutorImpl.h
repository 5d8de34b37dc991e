#pragma once

#include "simulation/backends/cuda/CudaSearchDeviceApi.h"
#include "simulation/backends/cuda/CudaSearchExecutorBuffers.h"
#include "simulation/backends/cuda/CudaSearchExecutorPlan.h"
#include "simulation/gpu_layouts/CudaSearchExecutor.h"

#include <array>
#include <memory>

namespace vantorel::simulation {

// The buffers made once by Create, whatever the capacity.
enum class CudaSearchFixedBuffer : std::size_t {
    BranchState,
    BranchControls,
    BaselineTicks,
    WindowInputs,
    Modifiers,
    SmoothWeights,
    Evaluator,
    ConditionProgram,
    WinnerState,
    CompactInputIndices,
    CompactInputOffsets,
    SharedEligibleIndices,
    ReductionOutput,
    ReductionStorage,
    IncumbentSample,
    IncumbentState,
    IncumbentInputs,
    IncumbentInputCount,
    IncumbentMutationCount,
    Summary,
    Count,
};
inline constexpr std::size_t CudaSearchFixedBufferCount = static_cast<std::size_t>(CudaSearchFixedBuffer::Count);

using CudaSearchCapacityBuffers = std::array<CudaSearchDeviceBuffer, CudaSearchCapacityBufferCount>;

struct CudaSearchExecutor::Impl {
    explicit Impl(CudaSearchDeviceApi& searchDevice) : device(searchDevice) {}
    ~Impl();

    CudaSearchDeviceBuffer& Fixed(CudaSearchFixedBuffer buffer) { return fixed[static_cast<std::size_t>(buffer)]; }
    CudaSearchDeviceBuffer& Capacity(CudaSearchCapacityBuffer buffer)
    {
        return capacity[static_cast<std::size_t>(buffer)];
    }
    void RecomputeTotals();

    CudaSearchDeviceApi& device;
    // Rewritten by Create: relative windows, the window inputs, the window capacity.
    CudaSearchExecutorConfiguration configuration;
    CudaSearchExecutorPlan plan;
    bool baselineEvaluated = false;
    // Whether the device's incumbent state is the incumbent's: a seeded
    // incumbent comes without one, until a batch promotes a winner.
    bool incumbentStateHeld = false;
    bool editsShareScratch = false;
    u64 coalescedStorageBytes = 0;
    u32 multiprocessorCount = 0;
    // For minimum blocks 16, 17 and 24.
    std::array<CudaKernelMetrics, 3> kernelMetrics{};
    std::array<double, 3> theoreticalOccupancy{};
    std::array<CudaSearchDeviceBuffer, CudaSearchFixedBufferCount> fixed;
    CudaSearchCapacityBuffers capacity;
    u32* cancellationHost = nullptr;
    void* cancellationDevice = nullptr;
    u64 reductionStorageBytes = 0;
    u64 creationUploadBytes = 0;
    u64 residentDeviceBytes = 0;
    u64 winnerSelectionDeviceBytes = 0;
};

bool CudaSearchEvaluatorIsFinishTime(const CudaSearchExecutorConfiguration& configuration) noexcept;

// The winner reduction of the first sampleCount of samples into the
// executor's reduction output, with its temporary storage and its target's
// direction.
CudaWinnerReduction CudaSearchWinnerReduction(CudaSearchExecutor::Impl& impl, const CudaSearchDeviceBuffer& samples,
                                              u64 sampleCount) noexcept;

}  // namespace vantorel::simulation
