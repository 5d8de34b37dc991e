/*
 * Runs many candidate timelines as one device batch and turns the kernel's raw arrays into outputs
 * per candidate, a winner and metrics. Batch::Run chains its stages with &&, and a stage that
 * fails has already written the status and diagnostic before it returns false. The staging arrays
 * are shared between stages: they carry the inputs up, the downloads overwrite part of them with
 * results, and refinement and assembly then read them. A second kernel runs only when some
 * candidate finished the race without an estimate. The entry point turns any exception into a
 * result, so callers see a status in every case.
 */
#include "simulation/backends/cuda/CudaTimelineExecutor.h"

#include "engine/core/errors/AssignText.h"
#include "simulation/gpu_layouts/CudaCollisionLayout.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>
#include <vector>

namespace vantorel::simulation {

namespace cuda_timeline_executor_detail {

using cuda_timeline_detail::DeviceTimelineDescriptor;
using cuda_timeline_detail::DeviceTimelineResult;
using Clock = std::chrono::steady_clock;

// Both limits apply to the sum over all candidates of a batch, not to each candidate.
constexpr u64 TickCapacity = 100000000;
constexpr u64 ObservationCapacity = 10000000;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A device buffer, released on every way out. A buffer of no bytes is not
// allocated and stays null.
class DeviceBuffer {
public:
    explicit DeviceBuffer(CudaTimelineDeviceApi& device) : device_(device) {}
    ~DeviceBuffer()
    {
        if (data_ != nullptr) {
            device_.Free(data_);
        }
    }
    DeviceBuffer(const DeviceBuffer&) = delete;
    DeviceBuffer& operator=(const DeviceBuffer&) = delete;

    // The size is recorded even when the device refuses, and it is the size that CopyIn and
    // CopyOut later use. Zero bytes counts as success without a device call, as in a batch where
    // no tick is observed. Call it once per object: a second call would overwrite data_ without
    // freeing the first block.
    bool Allocate(u64 bytes)
    {
        bytes_ = bytes;
        return bytes == 0 || device_.Allocate(&data_, bytes) == CudaTimelineDeviceApi::Success;
    }
    void* Data() const { return data_; }
    u64 Bytes() const { return bytes_; }
    template <typename T>
    T* As() const
    {
        return static_cast<T*>(data_);
    }

private:
    CudaTimelineDeviceApi& device_;
    void* data_ = nullptr;
    u64 bytes_ = 0;
};

// Owns one event for the length of a scope. Create must have succeeded before Get is passed to the
// device, and the destructor leaves a null handle alone.
class DeviceEvent {
public:
    explicit DeviceEvent(CudaTimelineDeviceApi& device) : device_(device) {}
    ~DeviceEvent()
    {
        if (event_ != nullptr) {
            device_.DestroyEvent(event_);
        }
    }
    DeviceEvent(const DeviceEvent&) = delete;
    DeviceEvent& operator=(const DeviceEvent&) = delete;

    bool Create() { return device_.CreateEvent(&event_) == CudaTimelineDeviceApi::Success; }
    void* Get() const { return event_; }

private:
    CudaTimelineDeviceApi& device_;
    void* event_ = nullptr;
};

// The batch on the host, in the device's layout.
struct Staging {
    // Holds the initial states until Download replaces them with the final ones; Refine then adds
    // its finish estimates here.
    std::vector<CudaCandidateState> states;
    std::vector<DeviceTimelineDescriptor> descriptors;
    // The ticks of all candidates back to back, with each descriptor marking its candidate's
    // range.
    std::vector<CudaControlTick> ticks;
    std::vector<CudaTimelineObservation> observations;
    std::vector<DeviceTimelineResult> results;
};

// One run of ExecuteCudaTimelineBatchOn.
class Batch {
public:
    // Allocates nothing on the device; the buffers only bind to it. The scene and configuration
    // are device addresses, so the host compares them with null and passes them on, but does not
    // read through them.
    Batch(CudaTimelineDeviceApi& device, const void* scene, const void* configuration,
          std::span<const CudaCandidateTimelineInput> candidates, bool cancelled)
        : device_(device), scene_(scene), configuration_(configuration), candidates_(candidates),
          cancelled_(cancelled), states_(device), descriptors_(device), ticks_(device), observations_(device),
          results_(device), scratch_(device), cancellation_(device)
    {
    }

    // Meant for one call per object, since it moves result_ out and leaves the staging arrays
    // filled.
    CudaTimelineBatchResult Run()
    {
        // The upper bound on the candidate count is what makes the narrowing in Count lossless.
        if (scene_ == nullptr || configuration_ == nullptr || candidates_.empty() ||
            candidates_.size() > std::numeric_limits<u32>::max()) {
            result_.diagnostic = "invalid CUDA timeline batch";
            return std::move(result_);
        }
        if (Stage() && Allocate() && Upload() && Launch() && Download() && Refine()) {
            Assemble();
        }
        return std::move(result_);
    }

private:
    CudaTimelineExecutionMetrics& Metrics() { return result_.metrics; }
    u32 Count() const { return static_cast<u32>(candidates_.size()); }

    // Returns false so that a stage can end with "return Fail(...)" and stop the chain in Run.
    bool Fail(CudaTimelineStatus status, std::string diagnostic)
    {
        result_.status = status;
        result_.diagnostic = std::move(diagnostic);
        return false;
    }
    bool FailWith(const char* step, int error)
    {
        return Fail(CudaTimelineStatus::DeviceFailure, CudaTimelineErrorReport(device_, step, error));
    }

    // Flattens the candidates into shared arrays and gives each one its ranges. With 100 ticks (3
    // observed) followed by 50 ticks (2 observed), the first descriptor starts at tick 0 and
    // observation 0, the second at tick 100 and observation 3, and the totals end at 150 and 5.
    bool Stage()
    {
        u64 ticks = 0;
        u64 observed = 0;
        staging_.states.reserve(candidates_.size());
        staging_.descriptors.reserve(candidates_.size());
        for (const CudaCandidateTimelineInput& candidate : candidates_) {
            const u64 count = candidate.ticks.size();
            u64 observedHere = 0;
            for (const CudaControlTick& tick : candidate.ticks) {
                // The comparison adds 1 for any nonzero flag, so the flag's magnitude does not
                // matter.
                observedHere += tick.observe != 0;
            }
            DeviceTimelineDescriptor descriptor;
            // The offsets must be taken before CountCudaTimelineCandidate advances the totals;
            // taken afterwards, they would point at the next candidate's range.
            descriptor.firstTick = ticks;
            descriptor.tickCount = static_cast<u32>(count);
            descriptor.firstObservation = observed;
            descriptor.observationCount = static_cast<u32>(observedHere);
            // Checked before the ticks are copied, so a timeline over the limit is not added to
            // staging. The limits also ensure that the u32 casts above lose nothing in a
            // descriptor that is kept.
            if (const char* limit = CountCudaTimelineCandidate(count, observedHere, ticks, observed)) {
                return Fail(CudaTimelineStatus::CapacityExceeded, limit);
            }
            staging_.states.push_back(candidate.initialState);
            staging_.descriptors.push_back(descriptor);
            staging_.ticks.insert(staging_.ticks.end(), candidate.ticks.begin(), candidate.ticks.end());
        }
        // One slot for each observed tick of the batch, the same size as the device buffer that
        // Download copies into it.
        staging_.observations.resize(observed);
        staging_.results.resize(candidates_.size());
        Metrics().candidateCount = candidates_.size();
        Metrics().tickCount = ticks;
        Metrics().observationCapacity = observed;
        return true;
    }

    // The first refusal stops the remaining allocations, and the destructors of the members
    // release what was already obtained. The time is stored on failure too.
    bool Allocate()
    {
        const u64 count = Count();
        const Clock::time_point start = Clock::now();
        const bool allocated = states_.Allocate(count * sizeof(CudaCandidateState)) &&
                               descriptors_.Allocate(count * sizeof(DeviceTimelineDescriptor)) &&
                               ticks_.Allocate(staging_.ticks.size() * sizeof(CudaControlTick)) &&
                               observations_.Allocate(staging_.observations.size() * sizeof(CudaTimelineObservation)) &&
                               results_.Allocate(count * sizeof(DeviceTimelineResult)) &&
                               scratch_.Allocate(count * sizeof(cuda::collision::CudaCollisionScratch)) &&
                               cancellation_.Allocate(sizeof(u32));
        Metrics().allocationMilliseconds = MillisecondsSince(start);
        if (!allocated) {
            return Fail(CudaTimelineStatus::DeviceFailure, "CUDA timeline device allocation failed");
        }
        // A plain sum is the peak here because all seven buffers are held together until the batch
        // is destroyed.
        Metrics().peakDeviceBytes = states_.Bytes() + descriptors_.Bytes() + ticks_.Bytes() + observations_.Bytes() +
                                    results_.Bytes() + scratch_.Bytes() + cancellation_.Bytes();
        return true;
    }

    // An empty buffer has a null address, so it is skipped before the device sees it. The byte
    // metric grows only after a successful copy.
    bool CopyIn(const DeviceBuffer& buffer, const void* host, const char* step)
    {
        if (buffer.Bytes() == 0) {
            return true;
        }
        if (const int error = device_.CopyToDevice(buffer.Data(), host, buffer.Bytes());
            error != CudaTimelineDeviceApi::Success) {
            return FailWith(step, error);
        }
        Metrics().hostToDeviceBytes += buffer.Bytes();
        return true;
    }

    // The host side must have room for buffer.Bytes(), which holds because the host vectors were
    // sized with the same counts as the buffers.
    bool CopyOut(void* host, const DeviceBuffer& buffer, const char* step)
    {
        if (buffer.Bytes() == 0) {
            return true;
        }
        if (const int error = device_.CopyToHost(host, buffer.Data(), buffer.Bytes());
            error != CudaTimelineDeviceApi::Success) {
            return FailWith(step, error);
        }
        Metrics().deviceToHostBytes += buffer.Bytes();
        return true;
    }

    // The observation and scratch buffers are the kernel's to fill.
    bool Upload()
    {
        constexpr const char* step = "CUDA host-to-device transfer";
        const Clock::time_point start = Clock::now();
        // The flag is sent once, before the launch; nothing in this class updates it while the
        // kernel runs.
        const u32 word = cancelled_ ? 1u : 0u;
        const bool uploaded = CopyIn(states_, staging_.states.data(), step) &&
                              CopyIn(descriptors_, staging_.descriptors.data(), step) &&
                              CopyIn(ticks_, staging_.ticks.data(), step) &&
                              CopyIn(results_, staging_.results.data(), step) &&
                              CopyIn(cancellation_, &word, "CUDA cancellation transfer");
        Metrics().transferMilliseconds += MillisecondsSince(start);
        return uploaded;
    }

    cuda_timeline_detail::ExecuteTimelineParameters TimelineParameters() const
    {
        return {scene_,
                configuration_,
                states_.As<CudaCandidateState>(),
                descriptors_.As<const DeviceTimelineDescriptor>(),
                ticks_.As<const CudaControlTick>(),
                observations_.As<CudaTimelineObservation>(),
                results_.As<DeviceTimelineResult>(),
                scratch_.As<cuda::collision::CudaCollisionScratch>(),
                cancellation_.As<const u32>(),
                Count()};
    }

    // Brackets the kernel with two events on the default stream, so that the device's own timing
    // can be read from them. The events are destroyed when the function returns, on failure as
    // well.
    bool Launch()
    {
        DeviceEvent started(device_);
        DeviceEvent stopped(device_);
        if (!started.Create() || !stopped.Create()) {
            return Fail(CudaTimelineStatus::DeviceFailure, "CUDA event creation failed");
        }
        cuda_timeline_detail::ExecuteTimelineParameters parameters = TimelineParameters();
        int error = device_.RecordEvent(started.Get());
        if (error == CudaTimelineDeviceApi::Success) {
            error = device_.LaunchExecuteTimeline(Count(), parameters);
        }
        if (error != CudaTimelineDeviceApi::Success) {
            return FailWith("CUDA timeline launch", error);
        }
        // Started after the launch call has returned, so this measures how long the host waits,
        // while kernelMilliseconds is the time between the two events.
        const Clock::time_point waiting = Clock::now();
        error = device_.RecordEvent(stopped.Get());
        if (error == CudaTimelineDeviceApi::Success) {
            // The wait has to come before ElapsedMilliseconds, because the time between events can
            // only be read once both have been passed.
            error = device_.SynchronizeEvent(stopped.Get());
        }
        Metrics().synchronizationMilliseconds = MillisecondsSince(waiting);
        if (error != CudaTimelineDeviceApi::Success) {
            return FailWith("CUDA timeline synchronization", error);
        }
        Metrics().kernelMilliseconds = device_.ElapsedMilliseconds(started.Get(), stopped.Get());
        return true;
    }

    // From here on staging_.states holds final states; the initial ones remain available only
    // through candidates_.
    bool Download()
    {
        constexpr const char* step = "CUDA device-to-host transfer";
        const Clock::time_point start = Clock::now();
        const bool downloaded = CopyOut(staging_.states.data(), states_, step) &&
                                CopyOut(staging_.results.data(), results_, step) &&
                                CopyOut(staging_.observations.data(), observations_, step);
        Metrics().transferMilliseconds += MillisecondsSince(start);
        return downloaded;
    }

    // A candidate whose run completed the race without a finish estimate:
    // the kernel leaves the completing tick's estimate to the refinement.
    bool NeedsRefinement(std::size_t c) const
    {
        const CudaCandidateState& initial = candidates_[c].initialState;
        const CudaCandidateState& final = staging_.states[c];
        // Valid only after Download, since it compares the downloaded state with the caller's
        // input. A candidate that had already completed the race in its initial state is left out,
        // as is one whose run did not succeed.
        return staging_.results[c].status == static_cast<u32>(CudaTimelineStatus::Success) &&
               !initial.race.progress.raceCompleted && final.race.progress.raceCompleted &&
               final.finishTime.present == 0;
    }

    // Launches the refinement kernel for the whole batch, with one flag byte per candidate saying
    // which ones need it, then merges the estimates into the staged final states. Without any
    // flagged candidate it returns at once and costs no device memory or launch.
    bool Refine()
    {
        const u64 count = Count();
        std::vector<u8> flags(count);
        bool any = false;
        for (std::size_t c = 0; c < count; ++c) {
            flags[c] = NeedsRefinement(c) ? 1 : 0;
            any = any || flags[c] != 0;
        }
        if (!any) {
            return true;
        }
        // Uploaded so that the kernel finds value-initialised records instead of whatever fresh
        // device memory contains.
        const std::vector<cuda::finish::Refinement> zeroed(count);
        std::vector<cuda::finish::Refinement> refinements(count);
        // The device's state buffer now holds what the timeline kernel left, so the starting
        // states are sent again to go with the ticks. This overwrites the final states on the
        // device, which is harmless only because Download has already copied them to staging.
        std::vector<CudaCandidateState> initialStates;
        initialStates.reserve(count);
        for (const CudaCandidateTimelineInput& candidate : candidates_) {
            initialStates.push_back(candidate.initialState);
        }

        DeviceBuffer deviceFlags(device_);
        DeviceBuffer deviceRefinements(device_);
        if (!deviceFlags.Allocate(count) || !deviceRefinements.Allocate(count * sizeof(cuda::finish::Refinement))) {
            return Fail(CudaTimelineStatus::DeviceFailure, "CUDA finish refinement allocation failed");
        }
        // Added to the earlier sum because the seven batch buffers are still held while these two
        // exist.
        Metrics().peakDeviceBytes += deviceFlags.Bytes() + deviceRefinements.Bytes();

        const Clock::time_point start = Clock::now();
        constexpr const char* upload = "CUDA finish refinement upload";
        if (!CopyIn(states_, initialStates.data(), upload) || !CopyIn(deviceFlags, flags.data(), upload) ||
            !CopyIn(deviceRefinements, zeroed.data(), upload)) {
            return false;
        }

        DeviceEvent started(device_);
        DeviceEvent stopped(device_);
        if (!started.Create() || !stopped.Create()) {
            return Fail(CudaTimelineStatus::DeviceFailure, "CUDA finish refinement event creation failed");
        }
        // Descriptors, ticks and scratch are reused from the first launch, so only the states,
        // flags and refinement records had to be uploaded.
        cuda_timeline_detail::RefineFinishTimesParameters parameters{scene_,
                                                                     configuration_,
                                                                     states_.As<CudaCandidateState>(),
                                                                     descriptors_.As<const DeviceTimelineDescriptor>(),
                                                                     ticks_.As<const CudaControlTick>(),
                                                                     deviceFlags.As<const u8>(),
                                                                     deviceRefinements.As<cuda::finish::Refinement>(),
                                                                     scratch_.As<cuda::collision::CudaCollisionScratch>(),
                                                                     Count()};
        // Each call runs only if the previous one succeeded, so error keeps the first failure and
        // one report covers the whole sequence.
        int error = device_.RecordEvent(started.Get());
        if (error == CudaTimelineDeviceApi::Success) {
            error = device_.LaunchRefineFinishTimes(Count(), parameters);
        }
        if (error == CudaTimelineDeviceApi::Success) {
            error = device_.RecordEvent(stopped.Get());
        }
        if (error == CudaTimelineDeviceApi::Success) {
            error = device_.SynchronizeEvent(stopped.Get());
        }
        if (error != CudaTimelineDeviceApi::Success) {
            return FailWith("CUDA finish refinement", error);
        }
        // Added, not assigned, because Launch has already stored the timeline kernel's time.
        Metrics().kernelMilliseconds += device_.ElapsedMilliseconds(started.Get(), stopped.Get());

        if (!CopyOut(refinements.data(), deviceRefinements, "CUDA finish refinement download")) {
            return false;
        }
        Metrics().transferMilliseconds += MillisecondsSince(start);

        for (std::size_t c = 0; c < count; ++c) {
            if (flags[c] == 0) {
                continue;
            }
            const cuda::finish::Refinement& refinement = refinements[c];
            // One unusable estimate fails the whole batch: Run then skips Assemble, so no
            // candidate outputs are returned, not even for the others.
            if (!refinement.resolved || refinement.failed || !refinement.estimate.IsValid()) {
                return Fail(CudaTimelineStatus::DeviceFailure, "CUDA finish refinement failed");
            }
            // Written on the host copy only, which is enough because the device states are not
            // read again.
            staging_.states[c].finishTime.present = 1;
            staging_.states[c].finishTime.value = refinement.estimate;
        }
        return true;
    }

    // Reached only when every stage succeeded. Each candidate gets its output whatever its own
    // status, so the results of failed candidates can still be inspected.
    void Assemble()
    {
        result_.status = CudaTimelineStatus::Success;
        result_.candidates.resize(candidates_.size());
        for (std::size_t c = 0; c < candidates_.size(); ++c) {
            const DeviceTimelineResult& device = staging_.results[c];
            const DeviceTimelineDescriptor& descriptor = staging_.descriptors[c];
            CudaCandidateTimelineOutput& output = result_.candidates[c];
            output.status = static_cast<CudaTimelineStatus>(device.status);
            output.failureTick = device.failureTick;
            output.failureDetail = device.failureDetail;
            output.executedTickCount = device.executedTickCount;
            output.executedRespawnCount = device.executedRespawnCount;
            output.finalState = staging_.states[c];
            // The descriptor's count is the number of slots reserved, the device's count the
            // number reported. With 5 reserved and 3 reported, 3 are copied; a report of 7 would
            // still copy 5 and not run into the next candidate's slots.
            const u64 observed = std::min<u64>(descriptor.observationCount, device.observationCount);
            const auto first = staging_.observations.begin() + static_cast<std::ptrdiff_t>(descriptor.firstObservation);
            output.observations.assign(first, first + static_cast<std::ptrdiff_t>(observed));
            // The batch takes the first status other than Success in candidate order. Later
            // failures do not replace it, but remain in their own outputs.
            if (output.status != CudaTimelineStatus::Success && result_.status == CudaTimelineStatus::Success) {
                result_.status = output.status;
            }
        }
        // Must follow the loop, as the choice is made from the finished outputs, including any
        // refined finish estimates.
        result_.winnerCandidateIndex = SelectCudaTimelineWinner(result_.candidates);
        // The index is optional; without a winner, winnerCandidateId keeps its initial value.
        if (result_.winnerCandidateIndex) {
            result_.winnerCandidateId = result_.candidates[*result_.winnerCandidateIndex].finalState.candidateId;
        }
        result_.diagnostic =
            std::string("CUDA timeline kernel completed with status ") + CudaTimelineStatusName(result_.status);
    }

    CudaTimelineDeviceApi& device_;
    const void* scene_;
    const void* configuration_;
    // A view of the caller's data, read again during refinement, so the candidates must stay alive
    // and unchanged until Run returns.
    std::span<const CudaCandidateTimelineInput> candidates_;
    bool cancelled_;
    // Filled as the stages go, so a failed batch still returns the metrics gathered up to that
    // point.
    CudaTimelineBatchResult result_;
    Staging staging_;
    // Members rather than locals of a stage, because Launch, Download and Refine all use buffers
    // allocated earlier.
    DeviceBuffer states_;
    DeviceBuffer descriptors_;
    DeviceBuffer ticks_;
    DeviceBuffer observations_;
    DeviceBuffer results_;
    DeviceBuffer scratch_;
    DeviceBuffer cancellation_;
};

}  // namespace cuda_timeline_executor_detail

const char* CountCudaTimelineCandidate(u64 tickCount, u64 observedCount, u64& ticks, u64& observed) noexcept
{
    namespace d = cuda_timeline_executor_detail;
    // Compares with the room left instead of adding first, so a huge count cannot overflow the
    // sum. With 60,000,000 ticks counted, 40,000,000 more are accepted and 40,000,001 refused. The
    // incoming totals must already be within the limits, or the unsigned subtraction would wrap.
    if (tickCount > d::TickCapacity - ticks) {
        return "CUDA timeline tick capacity exceeded";
    }
    if (observedCount > d::ObservationCapacity - observed) {
        return "CUDA observation capacity exceeded";
    }
    // Both checks come before either update, so a refused candidate leaves neither total half
    // advanced.
    ticks += tickCount;
    observed += observedCount;
    return nullptr;
}

std::string CudaTimelineErrorReport(CudaTimelineDeviceApi& device, const char* step, int error)
{
    const char* name = device.ErrorName(error);
    const char* description = device.ErrorDescription(error);
    // A null name or description is replaced, as appending a null pointer to a string is
    // undefined. With both null, a step "CUDA timeline launch" gives "CUDA timeline launch failed:
    // unknown (unknown CUDA runtime error)".
    return std::string(step) + " failed: " + (name != nullptr ? name : "unknown") + " (" +
           (description != nullptr ? description : "unknown CUDA runtime error") + ")";
}

CudaTimelineBatchResult ExecuteCudaTimelineBatchOn(CudaTimelineDeviceApi& device, const void* deviceScene,
                                                   const void* deviceStaticConfiguration,
                                                   std::span<const CudaCandidateTimelineInput> candidates,
                                                   bool cancellationRequested) noexcept
{
    // The Batch is a temporary, so its device buffers are gone by the time the caller receives the
    // result.
    try {
        return cuda_timeline_executor_detail::Batch(device, deviceScene, deviceStaticConfiguration, candidates,
                                                    cancellationRequested)
            .Run();
    } catch (...) {
        // Only the host's staging arrays and texts allocate; every device
        // buffer is released on the way out.
        CudaTimelineBatchResult result;
        // The partial result is lost with the Batch, so a new one is built, and host memory
        // running out is reported with the same status as a batch over its limits.
        result.status = CudaTimelineStatus::CapacityExceeded;
        AssignText(result.diagnostic, "CUDA timeline host allocation failed");
        return result;
    }
}

CudaTimelineBatchResult ExecuteCudaTimelineBatch(const void* deviceScene, const void* deviceStaticConfiguration,
                                                 std::span<const CudaCandidateTimelineInput> candidates,
                                                 bool cancellationRequested) noexcept
{
#if VANTOREL_WITH_CUDA
    // CudaRuntimeTimelineDeviceApi exists only in GPU builds, so this call has to stay inside the
    // conditional.
    return ExecuteCudaTimelineBatchOn(CudaRuntimeTimelineDeviceApi(), deviceScene, deviceStaticConfiguration,
                                      candidates, cancellationRequested);
#else
    // The casts mark the parameters as used, which keeps a CPU-only build free of warnings about
    // them.
    static_cast<void>(deviceScene);
    static_cast<void>(deviceStaticConfiguration);
    static_cast<void>(candidates);
    static_cast<void>(cancellationRequested);
    CudaTimelineBatchResult result;
    // Callers can link against the same function in both builds and get an ordinary failure status
    // here instead of a missing symbol.
    result.status = CudaTimelineStatus::DeviceFailure;
    AssignText(result.diagnostic, "CUDA timeline execution unavailable in a CPU-only build");
    return result;
#endif
}

}  // namespace vantorel::simulation
