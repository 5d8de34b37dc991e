/*
 * Runs single pieces of a physics step on the process's own device. Each entry point fetches that
 * device with CudaRuntimeTimelineDeviceApi and passes it, with its own arguments unchanged, to the
 * matching function of CudaStepPieces.h, which checks the request, runs the kernel and fills the
 * record. No state is kept here between calls.
 */
#include "simulation/backends/cuda/CudaStepPieceCertification.h"

#include "simulation/backends/cuda/CudaStepPieces.h"

namespace vantorel::simulation {

// Needs no scene, as this piece is run with a null one; a null configuration or a dt that is not
// finite and above zero comes back as a failed record with a diagnostic.
CudaVehiclePrefixExecution ExecuteCudaVehiclePrefixForCertification(const void* configuration,
                                                                    const CudaCandidateState& initialState,
                                                                    float dt) noexcept
{
    return ExecuteCudaVehiclePrefixOn(CudaRuntimeTimelineDeviceApi(), configuration, initialState, dt);
}

CudaVehicleForceExecution ExecuteCudaVehicleForceForCertification(const void* configuration,
                                                                  const CudaCandidateState& initialState,
                                                                  float dt) noexcept
{
    return ExecuteCudaVehicleForceOn(CudaRuntimeTimelineDeviceApi(), configuration, initialState, dt);
}

// Differs from the entry above only in the piece the kernel is told to run; both fill the same
// kind of record.
CudaVehicleForceExecution ExecuteCudaVehicleForcePassForCertification(const void* configuration,
                                                                      const CudaCandidateState& initialState,
                                                                      float dt) noexcept
{
    return ExecuteCudaVehicleForcePassOn(CudaRuntimeTimelineDeviceApi(), configuration, initialState, dt);
}

CudaPhysicsStepExecution ExecuteCudaPreCollisionForCertification(const void* configuration,
                                                                 const CudaCandidateState& initialState,
                                                                 float dt) noexcept
{
    return ExecuteCudaPreCollisionOn(CudaRuntimeTimelineDeviceApi(), configuration, initialState, dt);
}

// Takes no dt: the contacts are found and answered where the body stands, without a time step.
CudaCollisionExecution ExecuteCudaCollisionForCertification(const void* scene, const void* configuration,
                                                            const CudaCandidateState& initialState) noexcept
{
    return ExecuteCudaCollisionOn(CudaRuntimeTimelineDeviceApi(), scene, configuration, initialState);
}

CudaPhysicsStepExecution ExecuteCudaCollisionSubstepForCertification(const void* scene, const void* configuration,
                                                                     const CudaCandidateState& initialState,
                                                                     float dt) noexcept
{
    return ExecuteCudaCollisionSubstepOn(CudaRuntimeTimelineDeviceApi(), scene, configuration, initialState, dt);
}

// No dt here either, since the step runs at the clock the state holds.
CudaPhysicsStepExecution ExecuteCudaPhysicsStepForCertification(const void* scene, const void* configuration,
                                                                const CudaCandidateState& initialState) noexcept
{
    return ExecuteCudaPhysicsStepOn(CudaRuntimeTimelineDeviceApi(), scene, configuration, initialState);
}

}  // namespace vantorel::simulation
