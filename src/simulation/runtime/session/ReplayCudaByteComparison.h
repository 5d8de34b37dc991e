#pragma once

#include "engine/core/Types.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"
#include "simulation/runtime/session/ReplayCudaVehiclePrefixDifferential.h"

#include <cstring>
#include <span>

// Byte-by-byte comparison of what the CPU and the device made of the same
// records, into a comparison record.

// The entries past the count of the state's fixed arrays hold whatever an
// earlier use left; they are not part of the state and are cleared.
void ClearUnusedCudaStateSlots(vantorel::simulation::CudaCandidateState& state) noexcept;

// Compares the two byte ranges (of equal size) that start at streamOffset
// of a comparison's byte stream; adds them to checkedBytes and, at the
// first byte that differs, records its stream offset and both values and
// returns false. checkedBytes then counts up to and including that byte.
bool CompareCudaBytes(std::span<const u8> cpu, std::span<const u8> gpu, std::size_t streamOffset,
                      ReplayCudaVehiclePrefixDifferential& record) noexcept;

template <typename Record>
std::span<const u8> CudaBytesOf(const Record& record) noexcept
{
    return {reinterpret_cast<const u8*>(&record), sizeof(Record)};
}
