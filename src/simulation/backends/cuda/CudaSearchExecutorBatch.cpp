/*
 * Runs one search batch on the device, from the cancellation word to the winning inputs on the
 * host. ExecuteSearchBatch checks the batch, picks a simulation variant, queues the kernels in a
 * fixed order between timing events, polls until the last event completes, and then reads the
 * timings, the summary and the incumbent. The incumbent and the flags about it live in the
 * executor's Impl and carry over from batch to batch, so a successful baseline must come first.
 * Failures end the batch early with a status and a text, and exceptions are turned into a failed
 * batch at the outer function.
 */
#include "simulation/backends/cuda/CudaSearchBatchParameters.h"
#include "engine/core/errors/AssignText.h"
#include "simulation/backends/cuda/CudaSearchExecutorImpl.h"

#include <atomic>
#include <cstring>
#include <limits>
#include <new>

namespace vantorel::simulation {

namespace cuda_search_executor_batch_detail {

using C = CudaSearchCapacityBuffer;
using F = CudaSearchFixedBuffer;
// Indexed by variant: 0 throughput, 1 tail, 2 dense tail. ChooseVariant returns this index, and
// kernelMetrics and theoreticalOccupancy in Impl are read with it too, so the order must stay the
// same in all of them.
constexpr u32 MinimumBlocks[3] = {CudaThroughputMinimumBlocks, CudaTailMinimumBlocks, CudaDenseTailMinimumBlocks};
// Eight marks enclose seven consecutive intervals. A new stage needs another mark here and
// matching numbers in LaunchKernels, Wait and ReadTimings.
constexpr std::size_t EventCount = 8;

void SetText(std::string& target, const std::string& text) noexcept
{
    AssignText(target, text);
}

CudaSearchBatchExecution Refusal(u64 firstCandidateId, u32 candidateCount, const char* text) noexcept
{
    CudaSearchBatchExecution result;
    result.status = CudaSearchStatus::InvalidArgument;
    result.firstCandidateId = firstCandidateId;
    result.candidateCount = candidateCount;
    SetText(result.diagnostic, text);
    return result;
}

// Writes the mapped word that running kernels poll. The volatile store keeps the compiler from
// dropping or merging the write.
void SetWord(u32* word, u32 value) noexcept
{
    *reinterpret_cast<volatile u32*>(word) = value;
    // The kernels read the mapped word without any other synchronisation.
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

// The device's memory use of the batch's candidates, by role.
void CountBytes(CudaSearchExecutor::Impl& impl, CudaSearchBatchExecution& result)
{
    const CudaSearchExecutorPlan& plan = impl.plan;
    const auto bytes = [&](C buffer) { return impl.Capacity(buffer).Bytes(); };
    const auto fixed = [&](F buffer) { return impl.Fixed(buffer).Bytes(); };
    result.residentDeviceBytes = impl.residentDeviceBytes;
    result.winnerSelectionDeviceBytes = impl.winnerSelectionDeviceBytes;
    // The candidates' inputs are held in one of three forms, and the sparse form takes precedence
    // over the coalesced one. Compact values are added to whichever form applies.
    u64 candidateInputs = plan.sparseEvents     ? bytes(C::SparseCountsA) + bytes(C::SparseEventsA)
                          : plan.coalescedEdits ? impl.coalescedStorageBytes
                                                : bytes(C::CandidateInputs);
    candidateInputs += bytes(C::CompactValues);
    // With coalesced edits the edit storage already counts as the candidates' inputs, so the
    // CandidateInputs buffer moves over to the scratch side.
    u64 scratch = (plan.coalescedEdits ? bytes(C::CandidateInputs) : 0) + bytes(C::SparseCountsB) +
                  bytes(C::SparseEventsB) + bytes(C::InputScratchA) + bytes(C::InputScratchB) +
                  fixed(F::SharedEligibleIndices) + bytes(C::EditIndexScratch) + bytes(C::MutationRecords);
    if (impl.editsShareScratch) {
        // Shared storage would otherwise be counted twice. With 1000 bytes in InputScratchA and
        // 600 bytes of edits inside it, 400 remain as scratch. The minimum keeps the unsigned
        // difference from wrapping when the edits are larger than that buffer.
        scratch -= std::min(bytes(C::InputScratchA), impl.coalescedStorageBytes);
    }
    result.candidateInputDeviceBytes = candidateInputs;
    result.mutationScratchDeviceBytes = scratch;
    // This total already contains the two figures above, so adding the three together would count
    // memory twice.
    result.mutationDeviceBytes = bytes(C::CandidateFlags) + bytes(C::CandidateStatuses) + fixed(F::WindowInputs) +
                                 fixed(F::Modifiers) + fixed(F::SmoothWeights) + bytes(C::CandidateWordsA) +
                                 bytes(C::CandidateWordsB) + fixed(F::CompactInputOffsets) +
                                 fixed(F::CompactInputIndices) + candidateInputs + scratch;
}

// Owns the device events that bracket the kernels and destroys them when the batch ends, on early
// returns and exceptions as well. Numbers run from 1 to 8, one above the array index, so passing 0
// would read outside the array.
class Events {
public:
    explicit Events(CudaSearchDeviceApi& device) : device_(device) {}
    ~Events()
    {
        for (void* event : events_) {
            if (event != nullptr) {
                device_.DestroyEvent(event);
            }
        }
    }
    bool Create()
    {
        for (void*& event : events_) {
            if (device_.CreateEvent(&event) != CudaSearchDeviceApi::Success) {
                // A failed creation may have left something in the slot. Resetting it makes the
                // destructor release just the events that were really created.
                event = nullptr;
                return false;
            }
        }
        return true;
    }
    // e1 is Record(1).
    void Record(std::size_t number) { device_.RecordEvent(events_[number - 1]); }
    void* operator[](std::size_t number) const { return events_[number - 1]; }
    // Gives a meaningful time once both events have completed, which is why the timings are read
    // after Wait has succeeded.
    double Between(std::size_t from, std::size_t to) const
    {
        return device_.ElapsedMilliseconds(events_[from - 1], events_[to - 1]);
    }

private:
    CudaSearchDeviceApi& device_;
    std::array<void*, EventCount> events_{};
};

void Fail(CudaSearchBatchExecution& result, const std::string& text)
{
    result.status = CudaSearchStatus::DeviceFailure;
    SetText(result.diagnostic, text);
}

// Steps the kernels in order; false when the batch ended early.
bool LaunchKernels(CudaSearchExecutor::Impl& impl, Events& events, u64 firstCandidateId, u32 candidateCount,
                   bool baseline, std::size_t variant, CudaSearchBatchExecution& result)
{
    CudaSearchDeviceApi& device = impl.device;
    const CudaSearchExecutorConfiguration& c = impl.configuration;
    const CudaSearchLaunchShape shape = CudaSearchLaunchShapeFor(candidateCount);
    // One object prepares the parameters for the whole batch, so the kernels agree on the
    // candidate range and on the storage layout for this batch's size.
    const CudaSearchBatchParameters parameters(impl, firstCandidateId, candidateCount, baseline);
    // A launch that cannot be pushed shows in the last error, read below.
    events.Record(1);
    // The launch functions take their records by non-const reference, so each record needs a named
    // variable and cannot be passed as a temporary.
    cuda_search_detail::SeedCandidateBestSamplesParameters seed = parameters.Seed();
    device.LaunchSeedCandidateBestSamples(1, 1, seed);
    events.Record(2);
    cuda_search_detail::GenerateSearchCandidatesParameters generation = parameters.Generation();
    device.LaunchGenerateSearchCandidates(shape.generationBlocks, CudaGenerationBlockSize, generation);
    // Encoding reads what generation produced and uses the same block shape. It runs before event
    // 3, so its time is part of the mutation time.
    if (impl.plan.coalescedEdits) {
        cuda_search_detail::EncodeSearchCandidateEditsParameters encoding = parameters.EditEncoding();
        device.LaunchEncodeSearchCandidateEdits(shape.generationBlocks, CudaGenerationBlockSize, encoding);
    }
    events.Record(3);
    // Building these arguments reads the system clock for the condition programs, so it happens
    // anew for each batch, close to the launch.
    CudaSimulationKernelArguments arguments = parameters.Simulation();
    // A session module replaces the registered kernel when there is one. The two launches report
    // differently: the module returns a text that is empty on success, the registered kernel an
    // error number. Both are checked at once, so nothing further is queued behind a simulation
    // that did not start.
    if (c.sessionSpecialization) {
        const std::string failure = device.LaunchSpecializedSimulation(*c.sessionSpecialization, MinimumBlocks[variant],
                                                                       shape.simulationBlocks, arguments);
        if (!failure.empty()) {
            Fail(result, "launching specialized CUDA simulation kernel: " + failure);
            return false;
        }
    } else {
        // The registered kernel is selected by stunts, evaluator kind and plain ticks, then
        // narrowed by the handling specialization and the minimum block count of the chosen
        // variant.
        const CudaRegisteredSimulationVariant registered = ChooseCudaRegisteredSimulationVariant(
            c.branchState.stuntsEnabled != 0, c.evaluator.kind, impl.plan.plainTicks);
        const int error = device.LaunchRegisteredSimulation(registered, impl.plan.handlingSpecialization,
                                                            MinimumBlocks[variant], shape.simulationBlocks, arguments);
        if (error != CudaSearchDeviceApi::Success) {
            Fail(result, CudaSearchErrorReport(device, "launching CUDA simulation kernel", error));
            return false;
        }
    }
    events.Record(4);
    // For other evaluators events 4 and 5 are recorded back to back, so the refinement time is
    // close to zero rather than missing.
    if (CudaSearchEvaluatorIsFinishTime(c)) {
        cuda_search_detail::RefineSearchFinishTimesParameters refinement = parameters.FinishRefinement();
        device.LaunchRefineSearchFinishTimes(shape.simulationBlocks, CudaSimulationBlockSize, refinement);
    }
    events.Record(5);
    if (const int error = device.ReduceWinner(parameters.WinnerReduction()); error != CudaSearchDeviceApi::Success) {
        Fail(result, CudaSearchErrorReport(device, "launching CUDA winner reduction", error));
        return false;
    }
    events.Record(6);
    // The capture needs the reduction's winner, so it follows the reduction. It comes before
    // finalization, whose summary the host reads at the end.
    if (c.captureBestState) {
        cuda_search_detail::CaptureSearchWinnerStateParameters capture = parameters.WinnerCapture();
        device.LaunchCaptureSearchWinnerState(1, 1, capture);
    }
    events.Record(7);
    cuda_search_detail::FinalizeSearchBatchParameters finalization = parameters.Finalization();
    device.LaunchFinalizeSearchBatch(1, 1, finalization);
    // Catches the launches above whose return values are not looked at: seeding, generation,
    // encoding, refinement, capture and finalization. The report therefore cannot say which of
    // them failed.
    if (const int error = device.LastError(); error != CudaSearchDeviceApi::Success) {
        Fail(result, CudaSearchErrorReport(device, "launching CUDA search kernels", error));
        return false;
    }
    return true;
}

// Polls the last event, passing a cancellation on to the running kernels.
bool Wait(CudaSearchExecutor::Impl& impl, Events& events, const CudaSearchExecutor::CancellationProbe& probe,
          bool cancelled, CudaSearchBatchExecution& result)
{
    CudaSearchDeviceApi& device = impl.device;
    // Recorded behind finalization on the same stream, so once this event completes, the kernels
    // before it have finished and their results can be copied.
    events.Record(8);
    for (;;) {
        const int state = device.QueryEvent(events[8]);
        if (state == CudaSearchDeviceApi::Success) {
            return true;
        }
        if (state != CudaSearchDeviceApi::NotReady) {
            Fail(result, CudaSearchErrorReport(device, "synchronizing CUDA search batch", state));
            return false;
        }
        // The probe is not asked again after it has said yes, or at all if the batch started out
        // cancelled. Cancelling does not leave the loop: the kernels still use the buffers, so the
        // wait goes on until they have finished.
        if (!cancelled && probe && probe()) {
            SetWord(impl.cancellationHost, 1);
            cancelled = true;
        }
        // Gives the processor away between polls. The price is that completion or a cancellation
        // is noticed about a millisecond late or more.
        device.SleepOneMillisecond();
    }
}

void ReadTimings(const CudaSearchExecutor::Impl& impl, const Events& events, std::size_t variant,
                 CudaSearchBatchExecution& result)
{
    // The winner time spans the reduction, capture and finalization times that follow it, and the
    // kernel time spans everything. With marks at 0, 1, 4, 20, 20, 22, 23 and 24 ms, the winner
    // time is 4 = 2 + 1 + 1 and the kernel time is 24.
    result.kernelMilliseconds = events.Between(1, 8);
    result.scoreInitializationKernelMilliseconds = events.Between(1, 2);
    result.mutationKernelMilliseconds = events.Between(2, 3);
    result.simulationKernelMilliseconds = events.Between(3, 4);
    result.finishRefinementKernelMilliseconds = events.Between(4, 5);
    result.winnerKernelMilliseconds = events.Between(5, 8);
    result.winnerReductionKernelMilliseconds = events.Between(5, 6);
    result.winnerStateCaptureKernelMilliseconds = events.Between(6, 7);
    result.finalizationKernelMilliseconds = events.Between(7, 8);
    result.simulationThreadsPerBlock = CudaSimulationBlockSize;
    const CudaKernelMetrics& metrics = impl.kernelMetrics[variant];
    result.simulationRegistersPerThread = metrics.registersPerThread;
    result.simulationLocalBytesPerThread = metrics.localBytesPerThread;
    result.simulationActiveBlocksPerMultiprocessor = metrics.activeBlocksPerMultiprocessor;
    result.simulationTheoreticalOccupancy = impl.theoreticalOccupancy[variant];
}

// The summary and, when there is one, the incumbent.
bool ReadBack(CudaSearchExecutor::Impl& impl, bool baseline, CudaSearchBatchExecution& result)
{
    CudaSearchDeviceApi& device = impl.device;
    cuda_search_detail::DeviceBatchSummary summary;
    if (const int error = device.CopyToHost(&summary, impl.Fixed(F::Summary).Data(), sizeof summary);
        error != CudaSearchDeviceApi::Success) {
        Fail(result, CudaSearchErrorReport(device, "copying CUDA search summary", error));
        return false;
    }
    result.deviceToHostBytes += sizeof summary;
    // The device decides the outcome. A status other than success does not stop the reading, so
    // the result can still carry counts and an incumbent.
    result.status = static_cast<CudaSearchStatus>(summary.status);
    result.evaluatedCandidateCount = summary.evaluatedCandidateCount;
    result.evaluatorCalls = summary.evaluatorCalls;
    result.totalMutationCount = summary.totalMutationCount;
    result.bestChanged = summary.bestChanged;
    // The baseline is no mutation, so its own result must not count as an improvement.
    result.mutationImprovementCount = baseline ? 0 : summary.mutationImprovementCount;
    // The flag stays set for later batches. A batch that improves nothing can thus still return
    // the state captured when the incumbent last changed.
    if (summary.bestChanged) {
        impl.incumbentStateHeld = true;
    }
    // With no incumbent there is nothing further to copy, which is a valid outcome and not a
    // failure.
    if (!summary.hasBest) {
        return true;
    }
    CudaSearchBest& best = result.best;
    best.valid = true;
    best.mutation = summary.bestMutation;
    best.stateCaptured = impl.configuration.captureBestState && impl.incumbentStateHeld;
    best.candidateId = summary.bestCandidateId;
    best.mutationCount = summary.bestMutationCount;
    cuda_search_detail::DeviceSample sample;
    int error = device.CopyToHost(&sample, impl.Fixed(F::IncumbentSample).Data(), sizeof sample);
    // The state is copied just when the sample arrived and a captured state exists. One error
    // variable covers both copies, so the check below reports whichever failed.
    if (error == CudaSearchDeviceApi::Success && best.stateCaptured) {
        error = device.CopyToHost(&best.state, impl.Fixed(F::IncumbentState).Data(), sizeof best.state);
    }
    if (error != CudaSearchDeviceApi::Success) {
        Fail(result, CudaSearchErrorReport(device, "copying CUDA winning state", error));
        return false;
    }
    best.evaluationTick = sample.evaluationTick;
    best.score = sample.score;
    best.timeMs = sample.timeMs;
    best.detail0 = sample.detail0;
    best.detail1 = sample.detail1;
    result.deviceToHostBytes += sizeof sample + (best.stateCaptured ? sizeof best.state : 0);

    const CudaSearchExecutorPlan& plan = impl.plan;
    // The count comes from the device, so it is limited to what the incumbent buffer holds before
    // it sizes the host vector and the copy.
    const u64 windowCount = std::min<u64>(summary.bestInputCount, impl.Fixed(F::IncumbentInputs).Count());
    std::vector<CudaSearchInputEvent> window(windowCount);
    if (windowCount != 0) {
        error = device.CopyToHost(window.data(), impl.Fixed(F::IncumbentInputs).Data(),
                                  windowCount * sizeof(CudaSearchInputEvent));
        if (error != CudaSearchDeviceApi::Success) {
            Fail(result, CudaSearchErrorReport(device, "copying CUDA winning inputs", error));
            return false;
        }
        result.deviceToHostBytes += windowCount * sizeof(CudaSearchInputEvent);
    }
    // The complete input list is the prefix, the winner's window and the tail. Prefix times are
    // kept as they are.
    best.inputs = plan.prefixInputs;
    best.inputs.reserve(plan.prefixInputs.size() + window.size() + plan.tailInputs.size());
    const std::vector<CudaSearchInputEvent>& windowInputs = window;
    for (const std::vector<CudaSearchInputEvent>* part : {&windowInputs, &plan.tailInputs}) {
        for (CudaSearchInputEvent event : *part) {
            // Window and tail times count from the mutable boundary. With a boundary of 5000 ms,
            // an event at 120 becomes 5120.
            event.timeMs = static_cast<s32>(event.timeMs + plan.mutableBoundaryMs);
            best.inputs.push_back(event);
        }
    }
    return true;
}

// Turns the chosen minimum block count into the variant index. The choice weighs the batch's
// simulation blocks against the number of multiprocessors and the metrics of the three variants. A
// value that is neither of the two tail counts falls back to throughput.
std::size_t ChooseVariant(const CudaSearchExecutor::Impl& impl, u32 candidateCount)
{
    const u32 blocks = CudaSearchLaunchShapeFor(candidateCount).simulationBlocks;
    const u32 chosen = ChooseCudaSimulationMinimumBlocks(blocks, impl.multiprocessorCount, impl.kernelMetrics[0],
                                                         impl.kernelMetrics[1], impl.kernelMetrics[2]);
    return chosen == CudaDenseTailMinimumBlocks ? 2 : chosen == CudaTailMinimumBlocks ? 1 : 0;
}

CudaSearchBatchExecution ExecuteSearchBatch(CudaSearchExecutor::Impl& impl, u64 firstCandidateId, u32 candidateCount,
                                            bool baseline, const CudaSearchExecutor::CancellationProbe& probe)
{
    CudaSearchBatchExecution result;
    result.firstCandidateId = firstCandidateId;
    result.candidateCount = candidateCount;
    // Done before the checks, so that a batch turned away below still reports the device memory
    // held for it.
    CountBytes(impl, result);
    if (!baseline && !impl.baselineEvaluated) {
        SetText(result.diagnostic, "CUDA baseline must be evaluated before mutation batches");
        return result;
    }
    // The capacity-dependent buffers were sized for maximumBatchSize candidates. A larger batch
    // needs ReserveBatchCapacity first.
    if (candidateCount == 0 || candidateCount > impl.configuration.maximumBatchSize) {
        SetText(result.diagnostic, "invalid CUDA search batch size");
        return result;
    }
    const bool cancelled = probe && probe();
    // Written before any launch, because the word may still hold 1 from an earlier cancelled
    // batch. A batch cancelled at the start still launches its kernels, and its status comes from
    // their summary.
    SetWord(impl.cancellationHost, cancelled ? 1 : 0);

    Events events(impl.device);
    if (!events.Create()) {
        Fail(result, "CUDA search event creation failed");
        return result;
    }
    const std::size_t variant = ChooseVariant(impl, candidateCount);
    // Waiting makes sense only after a complete launch, so the order of the two conditions
    // matters. Whichever step fails has already put its status and text into the result.
    if (!LaunchKernels(impl, events, firstCandidateId, candidateCount, baseline, variant, result) ||
        !Wait(impl, events, probe, cancelled, result)) {
        return result;
    }
    ReadTimings(impl, events, variant, result);
    if (!ReadBack(impl, baseline, result)) {
        return result;
    }
    // Set on success alone, so a baseline that was cancelled or failed can be tried again, while a
    // second one after success is refused by EvaluateBaseline.
    if (baseline && result.status == CudaSearchStatus::Success) {
        impl.baselineEvaluated = true;
    }
    // Gives a text to a status reported by the device, for example "CUDA search batch status:
    // cancelled". A text set earlier is kept.
    if (result.status != CudaSearchStatus::Success && result.diagnostic.empty()) {
        SetText(result.diagnostic, std::string("CUDA search batch status: ") + CudaSearchStatusName(result.status));
    }
    return result;
}

}  // namespace cuda_search_executor_batch_detail

CudaSearchBatchExecution CudaSearchExecutorRunBatch(CudaSearchExecutor::Impl& impl, u64 firstCandidateId,
                                                    u32 candidateCount, bool baseline,
                                                    const CudaSearchExecutor::CancellationProbe& probe) noexcept
{
    namespace d = cuda_search_executor_batch_detail;
    // The function is noexcept, so an exception leaving it would end the process. The steps below
    // build strings and vectors and call the caller's probe, which may throw.
    try {
        return d::ExecuteSearchBatch(impl, firstCandidateId, candidateCount, baseline, probe);
    } catch (...) {
        // The batch's door: any escape is a failed batch with its text.
        CudaSearchBatchExecution result;
        // This is a fresh result: byte counts and timings gathered before the exception are lost,
        // and just the requested range is filled in again.
        result.status = CudaSearchStatus::DeviceFailure;
        result.firstCandidateId = firstCandidateId;
        result.candidateCount = candidateCount;
        d::SetText(result.diagnostic, "CUDA search batch host allocation failed");
        return result;
    }
}

}  // namespace vantorel::simulation
