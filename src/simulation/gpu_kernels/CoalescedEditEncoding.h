#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "simulation/gpu_kernels/CandidateEditScript.h"
#include "simulation/gpu_kernels/CandidateInputSource.h"
#include "simulation/gpu_kernels/CandidateInputs.h"
#include "simulation/gpu_kernels/SearchKernelParameters.h"
#include "simulation/gpu_kernels/SearchKernelRecords.h"
#include "simulation/gpu_layouts/CudaSearchExecutorRecords.h"

// A candidate's list as coalesced edits of the window inputs, in the wide or
// narrow form of the divided storage, as CoalescedEditedInputs reads them
// back; and the edit encoding kernel's thread, which turns a generated
// slot's materialised inputs into its edits.
namespace vantorel::simulation::gpu_kernels {

namespace coalesced_edit_encoding_detail {

class CoalescedEditWriter {
public:
    VANTOREL_HOST_DEVICE CoalescedEditWriter(const cuda::candidate_events::CoalescedEditStorage& storage, bool narrow,
                                             u32 slot)
        : storage_(storage), narrow_(narrow), slot_(slot)
    {
    }

    VANTOREL_HOST_DEVICE bool Keep(u32 input)
    {
        Dispose(input, CoalescedDisposition::Kept);
        return true;
    }
    VANTOREL_HOST_DEVICE bool Replace(u32 input, const CudaSearchInputEvent& event)
    {
        if (!Add(input, event)) {
            return false;
        }
        Dispose(input, CoalescedDisposition::Replaced);
        return true;
    }
    VANTOREL_HOST_DEVICE bool Delete(u32 input)
    {
        Dispose(input, CoalescedDisposition::Deleted);
        return true;
    }
    VANTOREL_HOST_DEVICE bool Insert(u32 beforeInput, const CudaSearchInputEvent& event)
    {
        return Add(beforeInput, event);
    }

    // The two per-candidate words: edit count, then the list's length.
    VANTOREL_HOST_DEVICE void End(u32 inputCount)
    {
        Words(0)[slot_] = count_;
        Words(1)[slot_] = inputCount;
    }

private:
    VANTOREL_HOST_DEVICE u32* Words(u32 index) const { return static_cast<u32*>(storage_.slots[index]); }

    // Only deletions come without an event, so they take no room.
    VANTOREL_HOST_DEVICE bool Add(u32 anchor, const CudaSearchInputEvent& event)
    {
        if (count_ >= storage_.editCapacity) {
            return false;
        }
        const u64 at = u64{slot_} * storage_.editCapacity + count_;
        if (narrow_) {
            // The narrow form holds what the window's own inputs allow.
            if (anchor > 0xFFFFu || event.action > 0xFFFFu || event.valueKind > 0xFFu) {
                return false;
            }
            Words(8)[at] = (anchor << 16) | event.action;
            static_cast<u8*>(storage_.slots[9])[at] = static_cast<u8>(event.valueKind);
        } else {
            Words(2)[at] = anchor;
            Words(4)[at] = event.action;
            Words(5)[at] = event.valueKind;
        }
        Words(3)[at] = static_cast<u32>(event.timeMs);
        Words(6)[at] = static_cast<u32>(event.value);
        ++count_;
        return true;
    }

    VANTOREL_HOST_DEVICE void Dispose(u32 input, CoalescedDisposition disposition)
    {
        const u64 at = u64{slot_} * storage_.coalescedInputCount + input;
        if (narrow_) {
            static_cast<u16*>(storage_.slots[10])[at] = static_cast<u16>(disposition);
        } else {
            Words(7)[at] = static_cast<u32>(disposition);
        }
    }

    cuda::candidate_events::CoalescedEditStorage storage_;
    bool narrow_;
    u32 slot_;
    u32 count_ = 0;
};

}  // namespace coalesced_edit_encoding_detail

// False when the edits exceed the edit capacity (or, narrow, the form's
// fields); the slot's edits are then unusable.
VANTOREL_HOST_DEVICE inline bool WriteCoalescedEdits(const CudaSearchInputEvent* window, u32 windowCount,
                                                     const CudaSearchInputEvent* list, u32 listCount,
                                                     const cuda::candidate_events::CoalescedEditStorage& storage,
                                                     u32 slot)
{
    coalesced_edit_encoding_detail::CoalescedEditWriter writer(storage, NarrowCoalescedEdits(storage), slot);
    if (!WriteCandidateEditScript(window, windowCount, list, listCount, writer)) {
        return false;
    }
    writer.End(listCount);
    return true;
}

// One thread per slot, after the generation: a generated slot's inputs
// (slot × W on, words A long) become its edits. The storage may lie over
// the generation's input scratch, so only the materialised inputs are read.
VANTOREL_HOST_DEVICE inline void EncodeSearchCandidateEdits(
    const cuda_search_detail::EncodeSearchCandidateEditsParameters& parameters, u32 slot)
{
    const cuda_search_detail::EncodeSearchCandidateEditsParameters& p = parameters;
    if (slot >= p.candidateCount ||
        cuda_search_detail::DeviceCandidateStatus{p.candidateStatuses[slot]}.Status() !=
            static_cast<u32>(CudaSearchStatus::Success)) {
        return;
    }
    const CudaSearchInputEvent* inputs = p.candidateInputs + u64{slot} * p.windowEventCapacity;
    if (!WriteCoalescedEdits(p.windowInputs, p.windowInputCount, inputs, p.candidateWordsA[slot], p.editStorage,
                             slot)) {
        p.candidateStatuses[slot] = static_cast<u32>(CudaSearchStatus::CapacityExceeded);
        p.candidateFlags[slot] = 0;
    }
}

}  // namespace vantorel::simulation::gpu_kernels
