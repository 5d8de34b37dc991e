#pragma once

#include "simulation/gpu_kernels/CandidateInputSource.h"
#include "simulation/gpu_kernels/CandidateInputs.h"
#include "simulation/gpu_layouts/CudaSearchExecutorRecords.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// What the encoding tests share: candidate inputs read back into lists,
// compared field by field, and a coalesced edit storage block divided as
// the executor divides its own.
namespace vantorel::simulation {

inline bool operator==(const CudaSearchInputEvent& a, const CudaSearchInputEvent& b)
{
    return a.timeMs == b.timeMs && a.action == b.action && a.valueKind == b.valueKind && a.value == b.value;
}

inline std::ostream& operator<<(std::ostream& out, const CudaSearchInputEvent& event)
{
    return out << "{" << event.timeMs << ", " << event.action << ", " << event.valueKind << ", " << event.value << "}";
}

}  // namespace vantorel::simulation

namespace candidate_encoding_fixtures {

using namespace vantorel;
using namespace vantorel::simulation;

using EventList = std::vector<CudaSearchInputEvent>;

// Every event a reader gives, in order.
template <typename Reader>
EventList ReadAll(Reader reader)
{
    EventList events;
    for (; reader.HasNext(); reader.Pop()) {
        events.push_back(reader.Next());
    }
    return events;
}

// A coalesced edit storage for a batch, filled with a pattern no encoder writes.
class EditStorageBlock {
public:
    EditStorageBlock(u32 candidateCount, u32 editCapacity, u32 inputCount, bool narrow)
        : words_(static_cast<std::size_t>(candidateCount) * (5 * editCapacity + 2 + inputCount) + 4, 0xA5A5A5A5u),
          storage_(gpu_kernels::DivideCoalescedEditStorage(words_.data(), candidateCount, editCapacity, inputCount,
                                                           narrow))
    {
    }

    const cuda::candidate_events::CoalescedEditStorage& Storage() const { return storage_; }
    u32* Data() { return words_.data(); }

private:
    // Five 32-bit words per edit bound both forms.
    std::vector<u32> words_;
    cuda::candidate_events::CoalescedEditStorage storage_;
};

inline gpu_kernels::CoalescedEditedInputs CoalescedReader(const EventList& window,
                                                          const cuda::candidate_events::CoalescedEditStorage& storage,
                                                          u32 slot)
{
    return {window.data(), static_cast<u32>(window.size()),
            gpu_kernels::CoalescedCandidateEdits(storage, gpu_kernels::NarrowCoalescedEdits(storage), slot)};
}

}  // namespace candidate_encoding_fixtures
