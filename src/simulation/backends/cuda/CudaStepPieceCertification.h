/*
 * Declares the entry points that run one piece of a physics step on this process's device, from
 * the force prefix up to a whole step. They share no state of their own: each takes a starting
 * state by const reference and returns a record with the final state, a success flag and a
 * diagnostic. A null block that the piece needs, or a dt that is not finite and positive, gives a
 * failed record rather than an exception.
 */
#pragma once

#include "simulation/gpu_layouts/CudaCertificationRecords.h"

namespace vantorel::simulation {

// Single pieces of a physics step on one candidate state on this process's
// device, each as ExecuteCuda...On of CudaStepPieces.h describes it; scene
// and configuration are a session's device blocks, dt is in seconds.
CudaVehiclePrefixExecution ExecuteCudaVehiclePrefixForCertification(const void* configuration,
                                                                    const CudaCandidateState& initialState,
                                                                    float dt) noexcept;
// The record's supported flag tells whether the kernel ran and was read back, which a false
// success alone does not show.
CudaVehicleForceExecution ExecuteCudaVehicleForceForCertification(const void* configuration,
                                                                  const CudaCandidateState& initialState,
                                                                  float dt) noexcept;
CudaVehicleForceExecution ExecuteCudaVehicleForcePassForCertification(const void* configuration,
                                                                      const CudaCandidateState& initialState,
                                                                      float dt) noexcept;
CudaPhysicsStepExecution ExecuteCudaPreCollisionForCertification(const void* configuration,
                                                                 const CudaCandidateState& initialState,
                                                                 float dt) noexcept;
// The record also carries the detection's status and the contacts, which can be valid while
// success is false because the response failed.
CudaCollisionExecution ExecuteCudaCollisionForCertification(const void* scene, const void* configuration,
                                                            const CudaCandidateState& initialState) noexcept;
CudaPhysicsStepExecution ExecuteCudaCollisionSubstepForCertification(const void* scene, const void* configuration,
                                                                     const CudaCandidateState& initialState,
                                                                     float dt) noexcept;
CudaPhysicsStepExecution ExecuteCudaPhysicsStepForCertification(const void* scene, const void* configuration,
                                                                const CudaCandidateState& initialState) noexcept;

}  // namespace vantorel::simulation
