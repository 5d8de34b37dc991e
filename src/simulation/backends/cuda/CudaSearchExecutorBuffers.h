#pragma once

#include "engine/core/Types.h"
#include "simulation/backends/cuda/CudaSearchDeviceApi.h"
#include "simulation/backends/cuda/CudaSearchExecutorPlan.h"

#include <array>
#include <cstddef>

namespace vantorel::simulation {

// One device allocation of count elements, owned; null when nothing is held.
class CudaSearchDeviceBuffer {
public:
    CudaSearchDeviceBuffer() noexcept = default;
    CudaSearchDeviceBuffer(CudaSearchDeviceBuffer&& other) noexcept;
    CudaSearchDeviceBuffer& operator=(CudaSearchDeviceBuffer&& other) noexcept;
    CudaSearchDeviceBuffer(const CudaSearchDeviceBuffer&) = delete;
    CudaSearchDeviceBuffer& operator=(const CudaSearchDeviceBuffer&) = delete;
    ~CudaSearchDeviceBuffer();

    // Frees what is held, then allocates count elements; a count of 0 holds
    // nothing and succeeds, a byte size beyond 64 bits fails.
    bool Reset(CudaSearchDeviceApi& device, u64 count, u64 elementSize) noexcept;
    void Release() noexcept;

    void* Data() const noexcept { return data_; }
    u64 Count() const noexcept { return count_; }
    u64 Bytes() const noexcept { return count_ * elementSize_; }

private:
    CudaSearchDeviceApi* device_ = nullptr;
    void* data_ = nullptr;
    u64 count_ = 0;
    u64 elementSize_ = 0;
};

// The buffers whose size follows the batch capacity, in the order they are made.
enum class CudaSearchCapacityBuffer : std::size_t {
    CandidateSamples,
    FinishRefinements,
    RefinementStates,
    RefinementIndices,
    MutationRecords,
    CandidateInputs,
    InputScratchA,
    InputScratchB,
    CompactValues,
    EditIndexScratch,
    SparseCountsA,
    SparseCountsB,
    SparseEventsA,
    SparseEventsB,
    CoalescedEdits,
    CandidateWordsA,
    CandidateWordsB,
    CandidateStatuses,
    CandidateFlags,
    CollisionTilesA,
    CollisionTilesB,
    ShapePoses,
    ShapeBounds,
    SurfaceHits,
    MeshRanges,
    CollisionWords,
    CollisionShorts,
    CandidateStunts,
    Count,
};
inline constexpr std::size_t CudaSearchCapacityBufferCount = static_cast<std::size_t>(CudaSearchCapacityBuffer::Count);

struct CudaSearchBufferSize {
    u64 count = 0;
    u64 elementSize = 0;
};

using CudaSearchCapacitySizes = std::array<CudaSearchBufferSize, CudaSearchCapacityBufferCount>;

// The capacity-dependent buffers of an executor for a capacity; the edit
// storage is counted in bytes, and not at all when it shares input scratch A.
CudaSearchCapacitySizes CudaSearchCapacityBufferSizes(const CudaSearchExecutorPlan& plan, u32 capacity,
                                                      bool finishTime) noexcept;

inline const CudaSearchBufferSize& At(const CudaSearchCapacitySizes& sizes, CudaSearchCapacityBuffer buffer) noexcept
{
    return sizes[static_cast<std::size_t>(buffer)];
}

// The record the finish-time refinement keeps per candidate.
inline constexpr u64 CudaFinishRefinementBytes = sizeof(cuda::finish::Refinement);
// Sample records are counted at this size in the winner-selection total.
inline constexpr u64 CudaSearchSampleBytes = 64;

}  // namespace vantorel::simulation
