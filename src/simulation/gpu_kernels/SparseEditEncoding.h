#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "simulation/gpu_kernels/CandidateEditScript.h"
#include "simulation/gpu_kernels/CandidateInputSource.h"
#include "simulation/gpu_kernels/CandidateInputs.h"
#include "simulation/gpu_layouts/CudaSearchExecutorRecords.h"

// A candidate's list as sparse edits of the window inputs: anchors and
// events in the slot's rows of `capacity` entries each, as
// SparseEditedInputs reads them back.
namespace vantorel::simulation::gpu_kernels {

namespace sparse_edit_encoding_detail {

class SparseEditWriter {
public:
    VANTOREL_HOST_DEVICE SparseEditWriter(u32* anchors, CudaSearchInputEvent* events, u32 capacity)
        : anchors_(anchors), events_(events), capacity_(capacity)
    {
    }

    VANTOREL_HOST_DEVICE bool Keep(u32) { return true; }
    VANTOREL_HOST_DEVICE bool Replace(u32 input, const CudaSearchInputEvent& event)
    {
        return Add(input, SparseEditKind::Replace, &event);
    }
    VANTOREL_HOST_DEVICE bool Delete(u32 input) { return Add(input, SparseEditKind::Delete, nullptr); }
    VANTOREL_HOST_DEVICE bool Insert(u32 beforeInput, const CudaSearchInputEvent& event)
    {
        return Add(beforeInput, SparseEditKind::Insert, &event);
    }

    // A full row needs no end.
    VANTOREL_HOST_DEVICE void End()
    {
        if (count_ < capacity_) {
            anchors_[count_] = SparseRowEnd;
        }
    }

private:
    // The anchor word keeps its two low bits for the kind.
    static constexpr u32 LargestAnchoredInput = SparseRowEnd >> 2;

    VANTOREL_HOST_DEVICE bool Add(u32 input, SparseEditKind kind, const CudaSearchInputEvent* event)
    {
        if (count_ >= capacity_ || input > LargestAnchoredInput) {
            return false;
        }
        anchors_[count_] = SparseEditAnchor(input, kind);
        if (event != nullptr) {
            events_[count_] = *event;
        }
        ++count_;
        return true;
    }

    u32* anchors_;
    CudaSearchInputEvent* events_;
    u32 capacity_;
    u32 count_ = 0;
};

}  // namespace sparse_edit_encoding_detail

// False when the edits do not fit the row; the row is then unusable.
VANTOREL_SHARED_DEVICE_BODY VANTOREL_HOST_DEVICE inline bool WriteSparseEdits(const CudaSearchInputEvent* window, u32 windowCount,
                                                  const CudaSearchInputEvent* list, u32 listCount, u32* anchors,
                                                  CudaSearchInputEvent* events, u32 capacity)
{
    sparse_edit_encoding_detail::SparseEditWriter writer(anchors, events, capacity);
    if (!WriteCandidateEditScript(window, windowCount, list, listCount, writer)) {
        return false;
    }
    writer.End();
    return true;
}

}  // namespace vantorel::simulation::gpu_kernels
