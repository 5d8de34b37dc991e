/*
 * Lays the arrays of a batch's coalesced edits out in one block by computing byte offsets, and
 * hands them over as slot pointers; it allocates nothing and writes nothing there. Null storage
 * gives the default record, with no counts filled in.
 */
#include "simulation/backends/cuda/CudaSimulationKernelArguments.h"

namespace vantorel::simulation {

cuda::candidate_events::CoalescedEditStorage CudaCoalescedEditStorageFor(void* storage, u32 candidateCount,
                                                                         u32 editCapacity, u32 coalescedInputCount,
                                                                         bool narrow) noexcept
{
    cuda::candidate_events::CoalescedEditStorage edits;
    if (storage == nullptr) {
        return edits;
    }
    auto* base = static_cast<u8*>(storage);
    const u64 n = candidateCount;
    // Bytes of one array with 4 per edit; n is 64-bit, so the product is not cut to 32 bits.
    const u64 words = 4 * n * editCapacity;
    const auto at = [&](u64 offset) -> void* { return base + offset; };
    // Slots are numbered from 1 as the kernels know them.
    const auto slot = [&](std::size_t number, u64 offset) { edits.slots[number - 1] = at(offset); };
    slot(1, 0);
    slot(2, 4 * n);
    if (!narrow) {
        for (std::size_t array = 0; array < 5; ++array) {
            slot(3 + array, 8 * n + array * words);
        }
        slot(8, 8 * n + 5 * words);
    } else {
        slot(9, 8 * n);
        slot(4, 8 * n + words);
        slot(10, 8 * n + 2 * words);
        // Slot 10 has one byte per edit, so its end is rounded up to a multiple of 4 for the
        // arrays behind it: 3 candidates of 5 edits end at 24 + 120 + 15 = 159, and slot 7 starts
        // at 160.
        const u64 aligned = (8 * n + 2 * words + n * editCapacity + 3) / 4 * 4;
        slot(7, aligned);
        slot(11, aligned + words);
    }
    edits.candidateCount = candidateCount;
    edits.editCapacity = editCapacity;
    edits.coalescedInputCount = coalescedInputCount;
    return edits;
}

}  // namespace vantorel::simulation
