/*
 * Lets tests drive code written against the timeline device API with no GPU present. Device memory
 * is heap memory, and each kernel launch follows one path: note its letter and block count, run
 * the matching script function if one is set and no launch error is scripted, then return that
 * error or Success. A script runs inside the launch call and can write to device addresses
 * directly, which is how results reach a later CopyToHost. Counters, sizes and open allocations
 * sit in public fields for the test to check afterwards.
 */
#pragma once

#include "simulation/backends/cuda/CudaTimelineDeviceApi.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace cudatest {

using namespace vantorel::simulation;

// A device in host memory whose calls can be made to fail one by one, so
// that the timeline, stunt and step piece hosts are proven past the first
// failing call.
// Copies are real; a kernel leaves what its script leaves (nothing without
// one).
class ScriptedTimelineDevice : public CudaTimelineDeviceApi {
public:
    static constexpr int OutOfMemory = 2;
    static constexpr int LaunchFailure = 719;

    ~ScriptedTimelineDevice() override
    {
        for (auto& [pointer, bytes] : live) {
            std::free(pointer);
        }
    }

    // The call number (from 1) of each kind that fails, 0 for none.
    int failAllocation = 0;
    int failCopyToDevice = 0;
    int failCopyToHost = 0;
    int failEvent = 0;
    // Recording and synchronizing fail with LaunchFailure, where allocations, copies and event
    // creation fail with OutOfMemory.
    int failRecord = 0;
    int failSynchronize = 0;
    // These are error codes, not call numbers: a value other than Success fails each launch of
    // that kernel until it is changed.
    int timelineLaunchError = Success;
    int refinementLaunchError = Success;
    int stuntLaunchError = Success;
    int stepPieceLaunchError = Success;
    // The certification kernels of pieces outside the step: one error for
    // any of them.
    int certificationLaunchError = Success;

    // A script must not throw, because the launch methods that call it are noexcept and an
    // exception would end the process.
    std::function<void(cuda_timeline_detail::ExecuteTimelineParameters&)> timeline;
    std::function<void(cuda_timeline_detail::RefineFinishTimesParameters&)> refinement;
    std::function<void(cuda_timeline_detail::ExecuteStuntCommandsParameters&)> stuntCommands;
    std::function<void(cuda_timeline_detail::ExecuteStepPieceParameters&)> stepPiece;
    std::function<void(cuda_timeline_detail::OrderCollisionsParameters&)> orderCollisions;
    std::function<void(cuda_timeline_detail::PlaceShapeWorldPoseParameters&)> placeShapeWorldPose;
    std::function<void(cuda_timeline_detail::JudgeRaceContactParameters&)> judgeRaceContact;
    std::function<void(cuda_timeline_detail::IntegratePreCollisionDynamicsParameters&)> preCollisionDynamics;

    int allocations = 0;
    int copiesToDevice = 0;
    int copiesToHost = 0;
    int events = 0;
    int liveEvents = 0;
    int records = 0;
    int synchronizations = 0;
    // Each launch in order: 'T' timeline, 'R' refinement, 'S' stunt commands,
    // 'P' step piece, 'O' collision ordering, 'W' shape world pose, 'C' race
    // contact, 'D' pre-collision dynamics.
    std::string launched;
    // Runs parallel to launched: entry i is the block count of letter i, and 1 for kernels whose
    // launch takes no count.
    std::vector<u32> launchBlocks;
    // These copies are taken before the script runs, so they show the parameters as passed even if
    // the script changes them. The four certification kernels keep no copy; a test can capture
    // theirs in the script.
    cuda_timeline_detail::ExecuteTimelineParameters timelineParameters;
    cuda_timeline_detail::RefineFinishTimesParameters refinementParameters;
    cuda_timeline_detail::ExecuteStuntCommandsParameters stuntParameters;
    cuda_timeline_detail::ExecuteStepPieceParameters stepPieceParameters;
    // Every allocation's size, in order, and the copies' sizes.
    std::vector<u64> allocationSizes;
    std::vector<u64> copyToDeviceSizes;
    std::vector<u64> copyToHostSizes;
    std::map<void*, u64> live;

    u64 BytesAt(const void* pointer) const
    {
        const auto found = live.find(const_cast<void*>(pointer));
        return found == live.end() ? 0 : found->second;
    }

    int Allocate(void** device, u64 bytes) noexcept override
    {
        if (++allocations == failAllocation) {
            return OutOfMemory;
        }
        // Reached by granted allocations alone, so a refused call counts in allocations but has no
        // size here: with failAllocation at 2, three calls leave two sizes.
        allocationSizes.push_back(bytes);
        // Device allocations are at least this aligned.
        *device = std::aligned_alloc(256, (bytes + 255) / 256 * 256);
        // The rounding above meets aligned_alloc's need for a multiple of the alignment: 257 bytes
        // become 512. The pattern covers the requested bytes, so code that reads device memory
        // before writing it sees 0xA5 bytes instead of convenient zeros.
        std::memset(*device, 0xA5, bytes);
        // The requested size is kept, not the rounded one, so BytesAt answers 257 for a request of
        // 257 bytes.
        live[*device] = bytes;
        return Success;
    }
    void Free(void* device) noexcept override
    {
        live.erase(device);
        std::free(device);
    }
    int CopyToDevice(void* device, const void* host, u64 bytes) noexcept override
    {
        if (++copiesToDevice == failCopyToDevice) {
            return OutOfMemory;
        }
        // A refused copy records no size and leaves the destination unchanged.
        copyToDeviceSizes.push_back(bytes);
        std::memcpy(device, host, bytes);
        return Success;
    }
    int CopyToHost(void* host, const void* device, u64 bytes) noexcept override
    {
        if (++copiesToHost == failCopyToHost) {
            return OutOfMemory;
        }
        copyToHostSizes.push_back(bytes);
        std::memcpy(host, device, bytes);
        return Success;
    }
    const char* ErrorName(int error) noexcept override
    {
        return error == OutOfMemory ? "cudaErrorMemoryAllocation" : "cudaErrorLaunchFailure";
    }
    const char* ErrorDescription(int error) noexcept override
    {
        return error == OutOfMemory ? "out of memory" : "unspecified launch failure";
    }
    int CreateEvent(void** event) noexcept override
    {
        if (++events == failEvent) {
            return OutOfMemory;
        }
        *event = new int(events);
        // The event's number is taken from events, which counts refused creations too, so the
        // numbers can have gaps.
        ++liveEvents;
        return Success;
    }
    void DestroyEvent(void* event) noexcept override
    {
        delete static_cast<int*>(event);
        --liveEvents;
    }
    int RecordEvent(void*) noexcept override { return ++records == failRecord ? LaunchFailure : Success; }
    // Returns at once, since scripts finish inside their launch and there is nothing to wait for.
    int SynchronizeEvent(void*) noexcept override
    {
        return ++synchronizations == failSynchronize ? LaunchFailure : Success;
    }
    // Events are numbered in creation order: the elapsed time is the
    // difference of their numbers.
    double ElapsedMilliseconds(void* from, void* to) noexcept override
    {
        return *static_cast<int*>(to) - *static_cast<int*>(from);
    }
    int LaunchExecuteTimeline(u32 blocks, cuda_timeline_detail::ExecuteTimelineParameters& p) noexcept override
    {
        launched += 'T';
        launchBlocks.push_back(blocks);
        timelineParameters = p;
        // A failing launch is recorded but its script is skipped, so the buffers stay as they
        // were, as if the kernel had not run.
        if (timelineLaunchError == Success && timeline) {
            timeline(p);
        }
        return timelineLaunchError;
    }
    int LaunchRefineFinishTimes(u32 blocks, cuda_timeline_detail::RefineFinishTimesParameters& p) noexcept override
    {
        launched += 'R';
        launchBlocks.push_back(blocks);
        refinementParameters = p;
        if (refinementLaunchError == Success && refinement) {
            refinement(p);
        }
        return refinementLaunchError;
    }
    int LaunchExecuteStuntCommands(cuda_timeline_detail::ExecuteStuntCommandsParameters& p) noexcept override
    {
        launched += 'S';
        launchBlocks.push_back(1);
        stuntParameters = p;
        if (stuntLaunchError == Success && stuntCommands) {
            stuntCommands(p);
        }
        return stuntLaunchError;
    }
    int LaunchExecuteStepPiece(cuda_timeline_detail::ExecuteStepPieceParameters& p) noexcept override
    {
        launched += 'P';
        launchBlocks.push_back(1);
        stepPieceParameters = p;
        if (stepPieceLaunchError == Success && stepPiece) {
            stepPiece(p);
        }
        return stepPieceLaunchError;
    }
    int LaunchOrderCollisions(cuda_timeline_detail::OrderCollisionsParameters& p) noexcept override
    {
        return LaunchCertification('O', orderCollisions, p);
    }
    int LaunchPlaceShapeWorldPose(cuda_timeline_detail::PlaceShapeWorldPoseParameters& p) noexcept override
    {
        return LaunchCertification('W', placeShapeWorldPose, p);
    }
    int LaunchJudgeRaceContact(cuda_timeline_detail::JudgeRaceContactParameters& p) noexcept override
    {
        return LaunchCertification('C', judgeRaceContact, p);
    }
    int LaunchIntegratePreCollisionDynamics(
        cuda_timeline_detail::IntegratePreCollisionDynamicsParameters& p) noexcept override
    {
        return LaunchCertification('D', preCollisionDynamics, p);
    }

private:
    // Shared path of the four kernels outside the step, which differ in letter and script but
    // share one error. Parameters is deduced from script and argument together, so a script for
    // another parameter type does not compile.
    template <typename Parameters>
    int LaunchCertification(char letter, const std::function<void(Parameters&)>& script, Parameters& p) noexcept
    {
        launched += letter;
        launchBlocks.push_back(1);
        if (certificationLaunchError == Success && script) {
            script(p);
        }
        return certificationLaunchError;
    }
};

}  // namespace cudatest
