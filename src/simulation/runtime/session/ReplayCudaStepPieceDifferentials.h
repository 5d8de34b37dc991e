#pragma once

#include "engine/core/Types.h"
#include "simulation/runtime/session/ReplayCudaVehiclePrefixDifferential.h"
#include "simulation/runtime/session/ReplaySimulationCudaRuns.h"

class ReplaySimulationSession;

// Single pieces of a physics step from the session's state on the device
// against the CPU runtime's reference of the same piece, compared byte by
// byte (the mismatch offset is into the collisions, then the state record);
// the session's state is put back. Each refuses without a runtime or the
// device blocks it reads. Callers hold a deterministic execution scope.

// The car's integration prefix of its force computation over dt.
ReplayCudaVehiclePrefixDifferential RunReplayCudaVehiclePrefixDifferential(ReplaySimulationSession& session,
                                                                           const ReplayCudaRunDevice& device, float dt,
                                                                           u32 validationSeed) noexcept;

// The car's own force computation over dt, without the zone's pass.
ReplayCudaVehiclePrefixDifferential RunReplayCudaVehicleForceDifferential(ReplaySimulationSession& session,
                                                                          const ReplayCudaRunDevice& device, float dt,
                                                                          u32 validationSeed) noexcept;

// The force pass and the body's pre-collision integration over dt.
ReplayCudaVehiclePrefixDifferential RunReplayCudaPreCollisionDifferential(ReplaySimulationSession& session,
                                                                          const ReplayCudaRunDevice& device, float dt,
                                                                          u32 validationSeed) noexcept;

// The contacts where the body stands, in response order, and the state
// after the response to them.
ReplayCudaVehiclePrefixDifferential RunReplayCudaCollisionDifferential(ReplaySimulationSession& session,
                                                                       const ReplayCudaRunDevice& device,
                                                                       u32 validationSeed) noexcept;

// One collision substep of dt.
ReplayCudaVehiclePrefixDifferential RunReplayCudaCollisionSubstepDifferential(ReplaySimulationSession& session,
                                                                              const ReplayCudaRunDevice& device,
                                                                              float dt, u32 validationSeed) noexcept;

// One complete physics step at the world's clock, the car's callbacks on.
ReplayCudaVehiclePrefixDifferential RunReplayCudaPhysicsStepDifferential(ReplaySimulationSession& session,
                                                                         const ReplayCudaRunDevice& device,
                                                                         u32 validationSeed) noexcept;
