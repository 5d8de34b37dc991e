#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "simulation/gpu_kernels/SearchKernelRecords.h"
#include "simulation/gpu_layouts/CudaSearchExecutorRecords.h"

// A candidate's window inputs as the kernels read them, in each encoding
// the executor may choose. Times are relative to the mutable boundary. Each
// reader walks the candidate's events once, in time order:
//   bool HasNext() const; CudaSearchInputEvent Next() const; void Pop();
namespace vantorel::simulation::gpu_kernels {

// Compact offsets of window inputs whose value is not the candidate's own.
inline constexpr u32 NoCompactInput = 0xFFFFFFFFu;

// A complete list: the materialised inputs of the general path, or the
// window inputs themselves.
class CandidateInputList {
public:
    VANTOREL_HOST_DEVICE CandidateInputList(const CudaSearchInputEvent* events, u32 count)
        : events_(events), count_(count)
    {
    }

    VANTOREL_HOST_DEVICE bool HasNext() const { return next_ < count_; }
    VANTOREL_HOST_DEVICE CudaSearchInputEvent Next() const { return events_[next_]; }
    VANTOREL_HOST_DEVICE void Pop() { ++next_; }

private:
    const CudaSearchInputEvent* events_;
    u32 count_;
    u32 next_ = 0;
};

// The window inputs with the candidate's own value for every steering
// event the compact index lists.
class CompactSteeringInputs {
public:
    // offsets: per window input, its place in the candidate's values or NoCompactInput.
    VANTOREL_HOST_DEVICE CompactSteeringInputs(const CudaSearchInputEvent* window, u32 windowCount, const u32* offsets,
                                               const s32* candidateValues)
        : window_(window), offsets_(offsets), values_(candidateValues), count_(windowCount)
    {
    }

    VANTOREL_HOST_DEVICE bool HasNext() const { return next_ < count_; }
    VANTOREL_HOST_DEVICE CudaSearchInputEvent Next() const
    {
        CudaSearchInputEvent event = window_[next_];
        const u32 offset = offsets_[next_];
        if (offset != NoCompactInput) {
            event.value = values_[offset];
        }
        return event;
    }
    VANTOREL_HOST_DEVICE void Pop() { ++next_; }

private:
    const CudaSearchInputEvent* window_;
    const u32* offsets_;
    const s32* values_;
    u32 count_;
    u32 next_ = 0;
};

// How one sparse edit changes the window inputs at its anchor.
enum class SparseEditKind : u32 {
    // The edit's event comes before the anchored window input.
    Insert = 0,
    // The edit's event takes the anchored window input's place.
    Replace = 1,
    // The anchored window input is left out.
    Delete = 2,
};

// The anchor word of a sparse edit: the window input it applies to, and how.
VANTOREL_HOST_DEVICE constexpr u32 SparseEditAnchor(u32 windowIndex, SparseEditKind kind)
{
    return (windowIndex << 2) | static_cast<u32>(kind);
}

VANTOREL_HOST_DEVICE constexpr u32 SparseAnchorIndex(u32 anchor)
{
    return anchor >> 2;
}

VANTOREL_HOST_DEVICE constexpr SparseEditKind SparseAnchorKind(u32 anchor)
{
    return static_cast<SparseEditKind>(anchor & 3u);
}

// The window inputs with a candidate's sparse edits, ordered by anchor (and
// the edits of one anchor in list order: inserts, then at most one replace
// or delete). An insert anchored at the window's end follows every window
// input. The edits keep the merged events in time order.
class SparseEditedInputs {
public:
    VANTOREL_HOST_DEVICE SparseEditedInputs(const CudaSearchInputEvent* window, u32 windowCount, const u32* anchors,
                                            const CudaSearchInputEvent* edits, u32 editCount)
        : window_(window), anchors_(anchors), edits_(edits), windowCount_(windowCount), editCount_(editCount)
    {
        Settle();
    }

    VANTOREL_HOST_DEVICE bool HasNext() const { return fromEdit_ || nextWindow_ < windowCount_; }
    VANTOREL_HOST_DEVICE CudaSearchInputEvent Next() const
    {
        return fromEdit_ ? edits_[nextEdit_] : window_[nextWindow_];
    }
    VANTOREL_HOST_DEVICE void Pop()
    {
        if (!fromEdit_) {
            ++nextWindow_;
        } else {
            if (SparseAnchorKind(anchors_[nextEdit_]) == SparseEditKind::Replace) {
                ++nextWindow_;
            }
            ++nextEdit_;
        }
        Settle();
    }

private:
    // Moves past deletions onto the next event that comes out.
    VANTOREL_HOST_DEVICE void Settle()
    {
        fromEdit_ = false;
        while (nextEdit_ < editCount_ && SparseAnchorIndex(anchors_[nextEdit_]) <= nextWindow_) {
            if (SparseAnchorKind(anchors_[nextEdit_]) != SparseEditKind::Delete) {
                fromEdit_ = true;
                return;
            }
            ++nextEdit_;
            ++nextWindow_;
        }
    }

    const CudaSearchInputEvent* window_;
    const u32* anchors_;
    const CudaSearchInputEvent* edits_;
    u32 windowCount_;
    u32 editCount_;
    u32 nextWindow_ = 0;
    u32 nextEdit_ = 0;
    bool fromEdit_ = false;
};

}  // namespace vantorel::simulation::gpu_kernels
