/*
 * Clears the leftover array entries of a state and finds the first byte at which two records
 * differ. Clearing has to come before comparing, because the comparison covers whole records and
 * would report leftovers as differences.
 */
#include "simulation/runtime/session/ReplayCudaByteComparison.h"

namespace replay_cuda_byte_comparison_detail {

template <typename Array>
void ClearPastCount(Array& array) noexcept
{
    // A count at or above the capacity clears nothing.
    for (u32 i = array.count; i < array.capacity; ++i) {
        array.values[i] = {};
    }
}

}  // namespace replay_cuda_byte_comparison_detail

void ClearUnusedCudaStateSlots(vantorel::simulation::CudaCandidateState& state) noexcept
{
    namespace d = replay_cuda_byte_comparison_detail;
    d::ClearPastCount(state.body.collisionReplacements);
    d::ClearPastCount(state.collisionReplacementOverflow);
}

bool CompareCudaBytes(std::span<const u8> cpu, std::span<const u8> gpu, std::size_t streamOffset,
                      ReplayCudaVehiclePrefixDifferential& record) noexcept
{
    // Ranges of unequal size are compared over the shorter length. If that part matches, the
    // result is false with no mismatch position recorded.
    const std::size_t size = cpu.size() < gpu.size() ? cpu.size() : gpu.size();
    for (std::size_t i = 0; i < size; ++i) {
        if (cpu[i] != gpu[i]) {
            // With streamOffset 100 and a difference at i = 4, checkedBytes grows by 5 and the
            // recorded position is 104.
            record.checkedBytes += i + 1;
            record.firstMismatchByte = streamOffset + i;
            record.cpuByte = cpu[i];
            record.gpuByte = gpu[i];
            return false;
        }
    }
    record.checkedBytes += size;
    return cpu.size() == gpu.size();
}
