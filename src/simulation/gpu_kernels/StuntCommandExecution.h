#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "simulation/gpu_kernels/CandidateStuntRules.h"
#include "simulation/gpu_kernels/TimelineKernelRecords.h"

// The stunt command kernel's one thread: the commands applied to one race
// state in order, as the race applies them (a tick's stunt record and its
// rules, a respawn penalty, the time-limit penalty). It stops at the first
// command that fails and reports it.
namespace vantorel::simulation::gpu_kernels {

VANTOREL_HOST_DEVICE inline void ExecuteStuntCommands(const cuda_timeline_detail::ExecuteStuntCommandsParameters& p)
{
    using cuda_timeline_detail::StuntCommandFailure;
    CudaRaceState& race = *p.raceState;
    const CandidateStunts stunts{race.stunts, race.stuntEvents, race.progress};
    const auto fail = [&](u32 command, StuntCommandFailure failure) {
        p.result->failureCommand = command;
        p.result->failureDetail = static_cast<u32>(failure);
    };
    for (u32 i = 0; i < p.commandCount; ++i) {
        const CudaStuntCommand& command = p.commands[i];
        switch (command.kind) {
        case CudaStuntCommandKind::Update:
            SetCandidateStuntRecord(stunts, command.state);
            if (!UpdateCandidateStunts(stunts)) {
                fail(i, StuntCommandFailure::StuntLogFull);
                return;
            }
            break;
        case CudaStuntCommandKind::RespawnPenalty:
            ApplyCandidateStuntRespawnPenalty(stunts);
            break;
        case CudaStuntCommandKind::TimePenalty:
            ApplyCandidateStuntTimePenalty(stunts, command.overtimeMs);
            break;
        default:
            fail(i, StuntCommandFailure::UnknownKind);
            return;
        }
    }
}

}  // namespace vantorel::simulation::gpu_kernels
