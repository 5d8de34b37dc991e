/*
 * Replays an input list in a physics sandbox and records the state after each tick. A sampling
 * sandbox is either loaded from a scenario or cloned from a loaded one, and in both cases its
 * state is captured at once, before anything advances it. SampleRunTimeline returns to that state
 * at the start of each call, so one sandbox serves many input lists one after another. It changes
 * the sandbox as it runs, so two samplings must not share one at the same time.
 */
#include "search/timeline/TimelineSampling.h"

#include "search/run/RunControlCalls.h"
#include "search/run/SearchSandboxOptions.h"
#include "search/run/UnwrapSearchStep.h"

#include "vantorel/validation/AssetSource.h"

#include <stdexcept>
#include <utility>

namespace quenwick {

namespace timeline_sampling_detail {

// Counted in ticks, not milliseconds.
constexpr std::uint64_t kProgressTickInterval = 128;
// Keeps the reservation of the samples within reach of the allocator.
constexpr std::uint64_t kTooManyTicks = (std::uint64_t{1} << 57) - 1;

}  // namespace timeline_sampling_detail

TimelineSamplingSandbox OpenTimelineSamplingSandbox(const SearchRequest& request,
                                                    const std::vector<std::uint8_t>& scenarioBytes,
                                                    const vantorel::ReplayIdentity& identity)
{
    // The pack source is moved into the sandbox below and can't be used afterwards.
    vantorel::AssetSource source = UnwrapSearchStep(vantorel::OpenInstalledPackDirectory(request.packsDirectory),
                                                    "opening pack directory for timeline sampling");
    vantorel::experimental::PhysicsSandbox sandbox = UnwrapSearchStep(
        CreatePhysicsSandbox(std::move(source),
                             SearchSandboxOptions(request.backend, request.simulationHorizonMs, false)),
        "creating timeline-sampling sandbox");
    UnwrapSearchStep(sandbox.LoadScenario({scenarioBytes.data(), scenarioBytes.size()}, identity),
                     "loading scenario for timeline sampling");
    // Captured only after the scenario is loaded, since this is the state every later sampling
    // goes back to.
    vantorel::experimental::PhysicsSandboxState initialState =
        UnwrapSearchStep(sandbox.CaptureState(), "capturing timeline-sampling initial state");
    return {std::move(sandbox), std::move(initialState), request.simulationHorizonMs / kSearchTickMs};
}

TimelineSamplingSandbox CloneTimelineSamplingSandbox(const vantorel::experimental::PhysicsSandbox& loaded,
                                                     std::uint32_t simulationHorizonMs)
{
    // The division below would drop a remainder and end the run short of its horizon, so an
    // unaligned horizon is refused before the clone is made.
    if (simulationHorizonMs % kSearchTickMs != 0) {
        throw std::runtime_error("Simulation horizon is not aligned to the search tick duration");
    }
    vantorel::experimental::PhysicsSandbox clone =
        UnwrapSearchStep(ClonePhysicsSandbox(loaded), "cloning timeline-sampling sandbox");
    // Taken from the clone, not from the loaded sandbox, so the state belongs to the sandbox that
    // will restore it.
    vantorel::experimental::PhysicsSandboxState initialState =
        UnwrapSearchStep(clone.CaptureState(), "capturing cloned timeline-sampling initial state");
    return {std::move(clone), std::move(initialState), simulationHorizonMs / kSearchTickMs};
}

SearchTimeline SampleRunTimeline(TimelineSamplingSandbox& sampling, const InputEventList& inputs,
                                 const SearchRunControl* control, bool reportProgress)
{
    // Asked before the restore, so a run already cancelled does no sandbox work.
    ThrowIfCancelled(control);
    // The restore comes first, so that the new inputs apply to the initial state and not to
    // wherever the previous sampling stopped.
    const StateView start =
        UnwrapSearchStep(sampling.sandbox.RestoreState(sampling.initialState), "restoring timeline-sampling initial state");
    UnwrapSearchStep(sampling.sandbox.ReplaceInputs(inputs), "replacing inputs for timeline sampling");
    const std::uint64_t ticks = sampling.horizonTicks;
    // Checked before the reservation, which also keeps ticks + 1 from wrapping to 0.
    if (ticks >= timeline_sampling_detail::kTooManyTicks) {
        throw std::length_error("timeline contains too many ticks");
    }
    SearchTimeline timeline;
    timeline.reserve(ticks + 1);
    // The start is sample 0, so a full run of 300 ticks has 301 samples. It also guarantees that
    // back() in the loop condition has an element to read.
    timeline.push_back(TimelineSampleOf(start));
    if (reportProgress) {
        ReportProgress(control, SearchStage::SamplingBestRun, 0, ticks);
    }
    // The condition looks at the last stored sample, so the completing tick is part of the
    // timeline. A start state that is already completed gives a single sample.
    for (std::uint64_t tick = 1; tick <= ticks && !timeline.back().raceCompleted; ++tick) {
        ThrowIfCancelled(control);
        timeline.push_back(TimelineSampleOf(UnwrapSearchStep(sampling.sandbox.AdvanceTicks(1), "sampling run timeline")));
        // With 300 ticks the reports come at 128, 256 and 300. A race completed at tick 200 ends
        // the loop after the report at 128, so a listener can't count on seeing the last tick.
        if (reportProgress && (tick == ticks || tick % timeline_sampling_detail::kProgressTickInterval == 0)) {
            ReportProgress(control, SearchStage::SamplingBestRun, tick, ticks);
        }
    }
    return timeline;
}

// Flattens the view: time, inputs and race progress come from the view itself, pose, speeds and
// wheel states from its car. Fields are copied one by one, so a field added to the sample keeps
// its initial value until it is also copied here.
SearchTimelineSample TimelineSampleOf(const StateView& view)
{
    const auto& car = view.car;
    SearchTimelineSample sample;
    sample.timeMs = view.timeMs;
    sample.position = car.position;
    sample.rotationX = car.rotationX;
    sample.rotationY = car.rotationY;
    sample.rotationZ = car.rotationZ;
    sample.rotationW = car.rotationW;
    sample.accelerate = view.accelerate;
    sample.brake = view.brake;
    sample.steering = view.steering;
    sample.checkpointsCollected = view.checkpointsCollected;
    sample.checkpointsTotal = view.checkpointsTotal;
    sample.completedLaps = view.completedLaps;
    sample.totalLaps = view.totalLaps;
    sample.raceCompleted = view.raceCompleted;
    sample.finishTimeMs = view.finishTimeMs;
    sample.linearSpeed = car.linearSpeed;
    sample.signedSpeed = car.signedSpeed;
    sample.turbo = car.turbo;
    sample.cameraFlightTransition = car.cameraFlightTransition;
    sample.burning = car.burning;
    sample.gearChanged = car.gearChanged;
    sample.wheelContact = car.wheelContact;
    sample.wheelHasSurface = car.wheelHasSurface;
    sample.cameraSupportUp = car.cameraSupportUp;
    return sample;
}

}  // namespace quenwick
