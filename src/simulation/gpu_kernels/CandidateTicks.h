#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "simulation/control/HeldInputChannels.h"
#include "simulation/gpu_kernels/BranchControls.h"
#include "simulation/gpu_kernels/SearchKernelRecords.h"
#include "simulation/gpu_layouts/CudaControlTimeline.h"

// A candidate's control ticks: the baseline's ticks (their times and race
// transitions, which no mutation touches) with the controls that the
// candidate's own inputs hold, laid as the reference lays a plan.
namespace vantorel::simulation::gpu_kernels {

// The clocks a candidate's inputs are read on.
struct CandidateTimeline {
    u32 prestartDurationMs = 0;
    // Race time of the mutable boundary, where window input times start.
    s64 mutableBoundaryMs = 0;
};

template <typename Inputs>
class CandidateTickDecoder {
public:
    VANTOREL_HOST_DEVICE CandidateTickDecoder(const cuda_search_detail::DeviceControlState& branchControls,
                                              const Inputs& inputs, CandidateTimeline timeline)
        : held_(HeldChannelsOf(branchControls)), inputs_(inputs), timeline_(timeline)
    {
    }

    // The candidate's form of the next baseline tick; ticks come in order.
    // A tick at simulation time t takes every input up to race time
    // t - prestart.
    VANTOREL_HOST_DEVICE CudaControlTick Decode(const CudaControlTick& baseline)
    {
        const s64 sampled = static_cast<s64>(baseline.timeMs) - timeline_.prestartDurationMs - timeline_.mutableBoundaryMs;
        while (inputs_.HasNext()) {
            const CudaSearchInputEvent event = inputs_.Next();
            if (event.timeMs > sampled) {
                break;
            }
            ApplySearchEvent(held_, event, timeline_.mutableBoundaryMs + event.timeMs);
            inputs_.Pop();
        }
        CudaControlTick tick = baseline;
        tick.controls = HeldControls(held_);
        tick.stuntsInput = HeldStuntInput(held_, timeline_.prestartDurationMs, SandboxRaceStartInputTimeMs);
        return tick;
    }

    VANTOREL_HOST_DEVICE const HeldInputChannels& Held() const { return held_; }

private:
    HeldInputChannels held_;
    Inputs inputs_;
    CandidateTimeline timeline_;
};

}  // namespace vantorel::simulation::gpu_kernels
