#pragma once

#include "engine/race/VIdavuDerorOdor.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"

#include <cstring>
#include <new>
#include <type_traits>

namespace vantorel::simulation {

using CudaStuntEvents = CudaFixedArray<ReplayStuntEvent, CudaStuntEventCapacity>;

// A race clone into the race record: rules, stunts and events. An overflow
// (checked before anything is written) leaves a default record.
CudaStateConversionResult EncodeCudaRaceState(const VIdavuDerorOdor::RuntimeClone& source,
                                              CudaRaceState* destination) noexcept;
// The race record back into a clone; on failure the clone is untouched.
CudaStateConversionResult DecodeCudaRaceState(const CudaRaceState& source,
                                              VIdavuDerorOdor::RuntimeClone* destination) noexcept;

// The two halves shared with the candidate state, which keeps the race's
// parts in three places.
CudaStateConversionResult EncodeCudaRaceParts(const VIdavuDerorOdor::RuntimeClone& source, CudaRacePhysicsState& race,
                                              CudaStuntState& stunts, CudaStuntEvents& events) noexcept;
// Checks the counts first; throws only when memory runs out.
CudaStateConversionResult DecodeCudaRaceParts(const CudaRacePhysicsState& race, const CudaStuntState& stunts,
                                              const CudaStuntEvents& events, VIdavuDerorOdor::RuntimeClone& clone);

// Every byte zero, then the record's defaults: no padding byte is left
// to chance.
template <typename Record>
void ResetCudaRecord(Record& record) noexcept
{
    static_assert(std::is_trivially_copyable_v<Record> && std::is_trivially_destructible_v<Record>);
    std::memset(static_cast<void*>(&record), 0, sizeof(Record));
    new (&record) Record();
}

}  // namespace vantorel::simulation
