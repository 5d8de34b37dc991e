/*
 * Owns device memory through a move-only holder and works out how large the capacity-dependent
 * buffers must be for a plan. The holder keeps a pointer to the device it allocated from, so
 * releasing, moving and destroying it hand the memory back to that device, which must therefore
 * outlive it. The size table is plain arithmetic over the plan and the candidate capacity and
 * allocates nothing. A count of 0 in it means the plan does without that buffer, and Reset accepts
 * such a count as a success.
 */
#include "simulation/backends/cuda/CudaSearchExecutorBuffers.h"

#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "simulation/gpu_layouts/CudaCollisionLayout.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"

#include <limits>
#include <utility>

namespace vantorel::simulation {

CudaSearchDeviceBuffer::CudaSearchDeviceBuffer(CudaSearchDeviceBuffer&& other) noexcept
    : device_(std::exchange(other.device_, nullptr)),
      data_(std::exchange(other.data_, nullptr)),
      count_(std::exchange(other.count_, 0)),
      elementSize_(std::exchange(other.elementSize_, 0))
{
}

CudaSearchDeviceBuffer& CudaSearchDeviceBuffer::operator=(CudaSearchDeviceBuffer&& other) noexcept
{
    // Without this test a self-move would release the allocation and then take over its own null
    // pointer.
    if (this != &other) {
        Release();
        device_ = std::exchange(other.device_, nullptr);
        data_ = std::exchange(other.data_, nullptr);
        count_ = std::exchange(other.count_, 0);
        elementSize_ = std::exchange(other.elementSize_, 0);
    }
    return *this;
}

CudaSearchDeviceBuffer::~CudaSearchDeviceBuffer()
{
    Release();
}

// Clearing data_ makes a second call harmless. The device and element size stay, but Bytes() still
// falls to 0 because the count does.
void CudaSearchDeviceBuffer::Release() noexcept
{
    if (data_ != nullptr && device_ != nullptr) {
        device_->Free(data_);
    }
    data_ = nullptr;
    count_ = 0;
}

// The old contents are gone even when this fails: after a false return the buffer is empty, with a
// count of 0.
bool CudaSearchDeviceBuffer::Reset(CudaSearchDeviceApi& device, u64 count, u64 elementSize) noexcept
{
    Release();
    device_ = &device;
    elementSize_ = elementSize;
    if (count == 0) {
        return true;
    }
    // Dividing the limit tests the product without computing it, and the zero test keeps the
    // division defined.
    if (elementSize != 0 && count > std::numeric_limits<u64>::max() / elementSize) {
        return false;
    }
    void* data = nullptr;
    if (device.Allocate(&data, count * elementSize) != CudaSearchDeviceApi::Success || data == nullptr) {
        return false;
    }
    data_ = data;
    count_ = count;
    return true;
}

CudaSearchCapacitySizes CudaSearchCapacityBufferSizes(const CudaSearchExecutorPlan& plan, u32 capacity,
                                                      bool finishTime) noexcept
{
    using B = CudaSearchCapacityBuffer;
    CudaSearchCapacitySizes sizes{};
    const auto set = [&](B buffer, u64 count, u64 elementSize) {
        sizes[static_cast<std::size_t>(buffer)] = {count, elementSize};
    };
    // Widened first, so that the products below are formed in 64 bits instead of wrapping at 32.
    const u64 a = capacity;
    const u64 slots = a * plan.windowEventCapacity;
    // Rounds up to groups of 32 candidates: 32 give 1 group, 33 give 2.
    const u64 tiles = (a + 31) / 32;
    const u64 event = sizeof(CudaSearchInputEvent);
    set(B::CandidateSamples, a + 1, sizeof(cuda_search_detail::DeviceSample));
    set(B::FinishRefinements, finishTime ? a : 0, CudaFinishRefinementBytes);
    set(B::RefinementStates, finishTime ? a : 0, sizeof(CudaCandidatePhysicsState));
    set(B::RefinementIndices, finishTime ? a : 0, sizeof(u32));
    set(B::MutationRecords, 624 * a, sizeof(u32));
    set(B::CandidateInputs, plan.materializedInputs ? slots : 0, event);
    set(B::InputScratchA, plan.materializedInputs ? slots : 0, event);
    set(B::InputScratchB, plan.materializedInputs ? slots : 0, event);
    set(B::CompactValues, plan.compactSteering ? a * plan.compactInputIndices.size() : 0, sizeof(s32));
    set(B::EditIndexScratch, plan.editIndexScratch ? slots : 0, sizeof(u32));
    set(B::SparseCountsA, plan.sparseEvents ? slots : 0, sizeof(u32));
    set(B::SparseCountsB, plan.sparseEvents ? slots : 0, sizeof(u32));
    set(B::SparseEventsA, plan.sparseEvents ? slots : 0, event);
    set(B::SparseEventsB, plan.sparseEvents ? slots : 0, event);
    // When the edits share scratch their count becomes 0, so no separate memory is taken;
    // otherwise the element size of 1 makes the count a byte size.
    const u64 editBytes = CudaCoalescedEditStorageBytes(plan, capacity);
    set(B::CoalescedEdits, CudaEditsShareScratch(plan, capacity, editBytes) ? 0 : editBytes, 1);
    set(B::CandidateWordsA, a, sizeof(u32));
    set(B::CandidateWordsB, a, sizeof(u32));
    set(B::CandidateStatuses, a, sizeof(u32));
    set(B::CandidateFlags, a, 1);
    set(B::CollisionTilesA, 512 * tiles, sizeof(cuda::collision::CudaCollisionSearchTile));
    set(B::CollisionTilesB, 256 * tiles, sizeof(cuda::collision::CudaCollisionSearchTile));
    set(B::ShapePoses, a * plan.collisionShapeCount, sizeof(GmIso4));
    set(B::ShapeBounds, a * plan.collisionShapeCount, sizeof(GmBoxAligned));
    set(B::SurfaceHits, 128 * a, sizeof(cuda::collision::CudaCollisionSurfaceHit));
    set(B::MeshRanges, 128 * a, sizeof(cuda::collision::CudaCollisionMeshRange));
    set(B::CollisionWords, 1024 * a, sizeof(u32));
    set(B::CollisionShorts, 512 * a, sizeof(u16));
    set(B::CandidateStunts, plan.stuntRules ? a : 0, sizeof(cuda_search_detail::SearchCandidateStunts));
    return sizes;
}

}  // namespace vantorel::simulation
