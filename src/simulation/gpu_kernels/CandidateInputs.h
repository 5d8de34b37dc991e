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

// What becomes of one window input in a candidate of the coalesced path.
enum class CoalescedDisposition : u32 {
    Kept = 0,
    // The last edit anchored at the input takes its place.
    Replaced = 1,
    Deleted = 2,
};

// The coalesced edit storage of one batch, divided as the executor lays it
// out from its start: the two per-candidate words (edit count, input
// count), then the edits of every candidate (e = edit capacity each) and
// the dispositions of its window inputs (n each). Wide: five 32-bit edit
// arrays (anchor, time, action, value kind, value) and 32-bit
// dispositions. Narrow: the anchor with the action in its low half, the
// time, the value kind as a byte, the value, and 16-bit dispositions.
VANTOREL_HOST_DEVICE inline cuda::candidate_events::CoalescedEditStorage DivideCoalescedEditStorage(
    void* storage, u32 candidateCount, u32 editCapacity, u32 inputCount, bool narrow)
{
    cuda::candidate_events::CoalescedEditStorage divided;
    divided.candidateCount = candidateCount;
    divided.editCapacity = editCapacity;
    divided.coalescedInputCount = inputCount;
    u8* const base = static_cast<u8*>(storage);
    const u64 n = candidateCount;
    const u64 edits = n * editCapacity;
    divided.slots[0] = base;
    divided.slots[1] = base + 4 * n;
    u64 offset = 8 * n;
    if (!narrow) {
        for (u32 array = 0; array < 5; ++array) {
            divided.slots[2 + array] = base + offset;
            offset += 4 * edits;
        }
        divided.slots[7] = base + offset;
        return divided;
    }
    divided.slots[8] = base + offset;
    offset += 4 * edits;
    divided.slots[3] = base + offset;
    offset += 4 * edits;
    divided.slots[9] = base + offset;
    offset += edits;
    offset = (offset + 3) / 4 * 4;
    divided.slots[6] = base + offset;
    offset += 4 * edits;
    divided.slots[10] = base + offset;
    return divided;
}

// One candidate's view of the coalesced edits, wide or narrow.
class CoalescedCandidateEdits {
public:
    VANTOREL_HOST_DEVICE CoalescedCandidateEdits(const cuda::candidate_events::CoalescedEditStorage& storage,
                                                 bool narrow, u32 slot)
        : storage_(storage), narrow_(narrow), slot_(slot)
    {
    }

    VANTOREL_HOST_DEVICE u32 Count() const { return Words(0)[slot_]; }
    VANTOREL_HOST_DEVICE u32 AnchorIndex(u32 edit) const
    {
        return narrow_ ? Words(8)[EditAt(edit)] >> 16 : Words(2)[EditAt(edit)];
    }
    VANTOREL_HOST_DEVICE CudaSearchInputEvent Event(u32 edit) const
    {
        const u64 at = EditAt(edit);
        CudaSearchInputEvent event;
        event.timeMs = static_cast<s32>(Words(3)[at]);
        event.value = static_cast<s32>(Words(6)[at]);
        if (narrow_) {
            event.action = Words(8)[at] & 0xFFFFu;
            event.valueKind = static_cast<const u8*>(storage_.slots[9])[at];
        } else {
            event.action = Words(4)[at];
            event.valueKind = Words(5)[at];
        }
        return event;
    }
    VANTOREL_HOST_DEVICE CoalescedDisposition Disposition(u32 input) const
    {
        const u64 at = static_cast<u64>(slot_) * storage_.coalescedInputCount + input;
        return static_cast<CoalescedDisposition>(narrow_ ? static_cast<const u16*>(storage_.slots[10])[at]
                                                         : Words(7)[at]);
    }

private:
    VANTOREL_HOST_DEVICE const u32* Words(u32 index) const { return static_cast<const u32*>(storage_.slots[index]); }
    VANTOREL_HOST_DEVICE u64 EditAt(u32 edit) const { return static_cast<u64>(slot_) * storage_.editCapacity + edit; }

    cuda::candidate_events::CoalescedEditStorage storage_;
    bool narrow_;
    u32 slot_;
};

// The window inputs with a candidate's coalesced edits: before each window
// input the edits anchored at it, in list order, then the input itself
// unless it was replaced or deleted; the edits anchored at the window's end
// come last.
class CoalescedEditedInputs {
public:
    VANTOREL_HOST_DEVICE CoalescedEditedInputs(const CudaSearchInputEvent* window, u32 windowCount,
                                               const CoalescedCandidateEdits& edits)
        : window_(window), edits_(edits), windowCount_(windowCount), editCount_(edits.Count())
    {
        Settle();
    }

    VANTOREL_HOST_DEVICE bool HasNext() const { return fromEdit_ || nextWindow_ < windowCount_; }
    VANTOREL_HOST_DEVICE CudaSearchInputEvent Next() const
    {
        return fromEdit_ ? edits_.Event(nextEdit_) : window_[nextWindow_];
    }
    VANTOREL_HOST_DEVICE void Pop()
    {
        if (fromEdit_) {
            ++nextEdit_;
        } else {
            ++nextWindow_;
        }
        Settle();
    }

private:
    // Onto the next event that comes out: an edit anchored here, else the
    // window input when it was kept.
    VANTOREL_HOST_DEVICE void Settle()
    {
        for (;;) {
            fromEdit_ = nextEdit_ < editCount_ && edits_.AnchorIndex(nextEdit_) <= nextWindow_;
            if (fromEdit_ || nextWindow_ >= windowCount_ ||
                edits_.Disposition(nextWindow_) == CoalescedDisposition::Kept) {
                return;
            }
            ++nextWindow_;
        }
    }

    const CudaSearchInputEvent* window_;
    CoalescedCandidateEdits edits_;
    u32 windowCount_;
    u32 editCount_;
    u32 nextWindow_ = 0;
    u32 nextEdit_ = 0;
    bool fromEdit_ = false;
};

}  // namespace vantorel::simulation::gpu_kernels
