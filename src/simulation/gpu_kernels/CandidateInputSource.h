#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "simulation/gpu_kernels/CandidateInputs.h"
#include "simulation/gpu_kernels/SearchKernelRecords.h"
#include "simulation/gpu_layouts/CudaSearchExecutorRecords.h"

// Where one batch's candidates keep their window inputs, and the reader of
// one candidate's inputs in that encoding:
//   compact steering: the window inputs with the slot's own values;
//   sparse events: the window inputs with the slot's edits, anchors in its
//     row of sparse counts A (an anchor of kind 3 ends a row shorter than
//     W) and events in its row of sparse events A;
//   coalesced edits: the window inputs with the slot's coalesced edits;
//   otherwise: the slot's materialised list, as long as its words A say.
namespace vantorel::simulation::gpu_kernels {

struct CandidateInputEncoding {
    const CudaSearchInputEvent* windowInputs = nullptr;
    u32 windowInputCount = 0;
    const CudaSearchInputEvent* candidateInputs = nullptr;
    const s32* compactValues = nullptr;
    const u32* compactOffsets = nullptr;
    u32 compactInputCount = 0;
    cuda_search_detail::SearchInputFlags flags;
    cuda::candidate_events::CoalescedEditStorage editStorage;
    cuda::sparse_candidate_events::Storage sparseStorage;
    // W.
    u32 windowEventCapacity = 0;
    const u32* candidateWordsA = nullptr;
};

// The encoding a kernel's parameter record passes on: every record that
// reads candidates names these fields alike.
template <typename Parameters>
VANTOREL_HOST_DEVICE CandidateInputEncoding CandidateInputEncodingOf(const Parameters& p)
{
    return {p.windowInputs,   p.windowInputCount,  p.candidateInputs, p.compactValues,
            p.compactOffsets, p.compactInputCount, p.flags,           p.editStorage,
            p.sparseStorage,  p.windowEventCapacity, p.candidateWordsA};
}

// The word after a sparse row's last edit.
inline constexpr u32 SparseRowEnd = 0xFFFFFFFFu;

// Which form a divided edit storage carries: the narrow form leaves the
// wide form's anchor array empty.
VANTOREL_HOST_DEVICE inline bool NarrowCoalescedEdits(const cuda::candidate_events::CoalescedEditStorage& storage)
{
    return storage.slots[2] == nullptr && storage.slots[8] != nullptr;
}

namespace candidate_input_source_detail {

VANTOREL_HOST_DEVICE inline u32 SparseEditCount(const u32* anchors, u32 capacity)
{
    u32 count = 0;
    while (count < capacity && anchors[count] != SparseRowEnd) {
        ++count;
    }
    return count;
}

}  // namespace candidate_input_source_detail

// Calls visit with the reader of the slot's window inputs, times relative
// to the mutable boundary, and returns what it returns.
template <typename Visit>
VANTOREL_HOST_DEVICE auto VisitCandidateInputs(const CandidateInputEncoding& encoding, u32 slot, Visit&& visit)
{
    namespace d = candidate_input_source_detail;
    if (encoding.flags.compactSteering) {
        return visit(CompactSteeringInputs(encoding.windowInputs, encoding.windowInputCount, encoding.compactOffsets,
                                           encoding.compactValues + u64{slot} * encoding.compactInputCount));
    }
    if (encoding.flags.sparseEvents) {
        const u64 row = u64{slot} * encoding.sparseStorage.windowCapacity;
        const u32* anchors = encoding.sparseStorage.countsA + row;
        const auto* edits = static_cast<const CudaSearchInputEvent*>(encoding.sparseStorage.eventsA) + row;
        return visit(SparseEditedInputs(encoding.windowInputs, encoding.windowInputCount, anchors, edits,
                                        d::SparseEditCount(anchors, encoding.sparseStorage.windowCapacity)));
    }
    if (encoding.flags.coalescedEdits) {
        const CoalescedCandidateEdits edits(encoding.editStorage, NarrowCoalescedEdits(encoding.editStorage), slot);
        return visit(CoalescedEditedInputs(encoding.windowInputs, encoding.windowInputCount, edits));
    }
    return visit(CandidateInputList(encoding.candidateInputs + u64{slot} * encoding.windowEventCapacity,
                                    encoding.candidateWordsA[slot]));
}

}  // namespace vantorel::simulation::gpu_kernels
