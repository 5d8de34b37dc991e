#pragma once

#include "simulation/backends/cuda/CudaTimelineDeviceApi.h"
#include "simulation/gpu_layouts/CudaCertificationRecords.h"

namespace vantorel::simulation {

// One piece of a physics step on one candidate state on the given device:
// the state, a report and, for the pieces that meet the map, one collision
// scratch record in device buffers that live only inside the call. The
// scene and configuration are the session's device blocks. The
// Execute...ForCertification entry points run them on the process's
// device. None throws.

// The car's integration prefix of its force computation over dt.
CudaVehiclePrefixExecution ExecuteCudaVehiclePrefixOn(CudaTimelineDeviceApi& device, const void* configuration,
                                                      const CudaCandidateState& initialState, float dt) noexcept;

// The car's own force computation over dt; not supported for a handling
// model the kernels do not simulate.
CudaVehicleForceExecution ExecuteCudaVehicleForceOn(CudaTimelineDeviceApi& device, const void* configuration,
                                                    const CudaCandidateState& initialState, float dt) noexcept;

// The zone's whole force pass for the car's body over dt.
CudaVehicleForceExecution ExecuteCudaVehicleForcePassOn(CudaTimelineDeviceApi& device, const void* configuration,
                                                        const CudaCandidateState& initialState, float dt) noexcept;

// The force pass and the body's pre-collision integration over dt.
CudaPhysicsStepExecution ExecuteCudaPreCollisionOn(CudaTimelineDeviceApi& device, const void* configuration,
                                                   const CudaCandidateState& initialState, float dt) noexcept;

// The car's contacts where its body stands, listed in response order, and
// the response to them.
CudaCollisionExecution ExecuteCudaCollisionOn(CudaTimelineDeviceApi& device, const void* scene,
                                              const void* configuration,
                                              const CudaCandidateState& initialState) noexcept;

// One collision substep of dt: forces, integration, detection, response,
// race rules, replacement.
CudaPhysicsStepExecution ExecuteCudaCollisionSubstepOn(CudaTimelineDeviceApi& device, const void* scene,
                                                       const void* configuration,
                                                       const CudaCandidateState& initialState, float dt) noexcept;

// One physics step at the clock the state holds, the car's callbacks on:
// the body's substeps and the car's handlers after the contacts.
CudaPhysicsStepExecution ExecuteCudaPhysicsStepOn(CudaTimelineDeviceApi& device, const void* scene,
                                                  const void* configuration,
                                                  const CudaCandidateState& initialState) noexcept;

}  // namespace vantorel::simulation
