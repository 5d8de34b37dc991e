#pragma once

#include "simulation/backends/cuda/CudaTimelineDeviceApi.h"
#include "simulation/gpu_layouts/CudaCertificationRecords.h"
#include "simulation/gpu_layouts/CudaSceneRecords.h"

namespace vantorel::simulation {

// The race rules' answer to one contact of the car with a scene actor, in
// the tick the state is in, on the given device: an actor that is no race
// line leaves the state as it was. ExecuteCudaRaceContactForCertification
// runs it on the process's device.
CudaRaceContactExecution ExecuteCudaRaceContactOn(CudaTimelineDeviceApi& device, const CudaCandidateState& state,
                                                  const CudaSceneActor& actor) noexcept;

}  // namespace vantorel::simulation
