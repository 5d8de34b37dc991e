/*
 * Builds a search executor on a device, from a checked configuration to filled device buffers.
 * Creation checks the configuration, reads the static header back from the device, plans,
 * allocates, uploads the resident data, seeds the incumbent and reads kernel metrics, in that
 * order, because later steps use what earlier ones leave in the shared Impl. A step that fails
 * returns a text that stops the chain and reaches the caller as the diagnostic, while destroying
 * the Impl frees whatever was already made. The size totals and the winner reduction description
 * are derived from the buffers held at the time of the call.
 */
#include "simulation/backends/cuda/CudaSearchExecutorImpl.h"

#include "engine/core/errors/AssignText.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"

#include <cstring>
#include <new>
#include <vector>

namespace vantorel::simulation {

namespace cuda_search_executor_create_detail {

using F = CudaSearchFixedBuffer;
// The order matters: the position here is also the index into kernelMetrics and
// theoreticalOccupancy.
constexpr u32 MinimumBlocks[3] = {CudaThroughputMinimumBlocks, CudaTailMinimumBlocks, CudaDenseTailMinimumBlocks};
constexpr const char* AllocationFailure = "CUDA resident search allocation failed";

// One step's refusal; an empty text means the step passed.
struct Failure {
    std::string text;
    // Being explicit, it still works in conditions and with ||, which is what the chained steps
    // below rely on.
    explicit operator bool() const { return !text.empty(); }
};

// The element size comes from T, so Bytes() is right only if T is the type later uploaded to or
// read from that buffer.
template<typename T>
bool Make(CudaSearchExecutor::Impl& impl, F buffer, u64 count)
{
    return impl.Fixed(buffer).Reset(impl.device, count, sizeof(T));
}

// The && chain stops at the first refusal; buffers made before it stay in the Impl and are freed
// with it. ReductionStorage is absent because its size has to be asked of the device once the
// sample buffers exist.
bool AllocateFixed(CudaSearchExecutor::Impl& impl)
{
    const CudaSearchExecutorConfiguration& c = impl.configuration;
    const CudaSearchExecutorPlan& p = impl.plan;
    // Without a condition the count is 0, which Reset treats as an empty buffer and a success.
    const u64 conditionCount = c.condition ? c.condition->instructions.size() : 0;
    return Make<CudaCandidateState>(impl, F::BranchState, 1) &&
           Make<cuda_search_detail::DeviceControlState>(impl, F::BranchControls, 1) &&
           Make<CudaControlTick>(impl, F::BaselineTicks, c.baselineTicks.size()) &&
           Make<CudaSearchInputEvent>(impl, F::WindowInputs, p.windowInputs.size()) &&
           Make<CudaSearchModifierConfiguration>(impl, F::Modifiers, p.modifiers.size()) &&
           Make<double>(impl, F::SmoothWeights, c.smoothWeights.size()) &&
           Make<CudaSearchEvaluatorConfiguration>(impl, F::Evaluator, 1) &&
           Make<CudaSearchConditionInstruction>(impl, F::ConditionProgram, conditionCount) &&
           Make<CudaCandidateState>(impl, F::WinnerState, 1) &&
           Make<u32>(impl, F::CompactInputIndices, p.compactInputIndices.size()) &&
           Make<s32>(impl, F::CompactInputOffsets, p.compactInputOffsets.size()) &&
           Make<u32>(impl, F::SharedEligibleIndices, p.sharedEligibleIndices.size()) &&
           Make<cuda_search_detail::DeviceSample>(impl, F::ReductionOutput, 1) &&
           Make<cuda_search_detail::DeviceSample>(impl, F::IncumbentSample, 1) &&
           Make<CudaCandidateState>(impl, F::IncumbentState, 1) &&
           Make<CudaSearchInputEvent>(impl, F::IncumbentInputs, p.windowEventCapacity) &&
           Make<u32>(impl, F::IncumbentInputCount, 1) && Make<u32>(impl, F::IncumbentMutationCount, 1) &&
           Make<cuda_search_detail::DeviceBatchSummary>(impl, F::Summary, 1);
}

// Copies count elements into a fixed buffer that AllocateFixed must already have made with at
// least that count. The step text is used only to word a failure.
template<typename T>
Failure Upload(CudaSearchExecutor::Impl& impl, F buffer, const T* source, u64 count, const char* step)
{
    // An empty buffer has null data, so there is nothing to copy to and the device is not called.
    if (count == 0) {
        return {};
    }
    const u64 bytes = count * sizeof(T);
    const int error = impl.device.CopyToDevice(impl.Fixed(buffer).Data(), source, bytes);
    if (error != CudaSearchDeviceApi::Success) {
        return {CudaSearchErrorReport(impl.device, step, error)};
    }
    // Reached only after a successful copy, so failed and empty uploads add nothing to the total.
    impl.creationUploadBytes += bytes;
    return {};
}

// Each assignment yields the Failure just stored, and || tests it, so the first failing upload
// ends the chain and its text is what is returned. When all pass, failure holds the empty result
// of the last step tested.
Failure UploadResident(CudaSearchExecutor::Impl& impl)
{
    const CudaSearchExecutorConfiguration& c = impl.configuration;
    const CudaSearchExecutorPlan& p = impl.plan;
    // Null without a condition; the chain then skips the program upload instead of reading through
    // it.
    const std::vector<CudaSearchConditionInstruction>* program = c.condition ? &c.condition->instructions : nullptr;
    Failure failure;
    (failure = Upload(impl, F::BranchState, &c.branchState, 1, "uploading CUDA branch state")) ||
        (failure = Upload(impl, F::BranchControls, &p.branchControls, 1, "uploading CUDA branch controls")) ||
        (failure = Upload(impl, F::BaselineTicks, c.baselineTicks.data(), c.baselineTicks.size(),
                          "uploading CUDA baseline ticks")) ||
        (failure = Upload(impl, F::WindowInputs, p.windowInputs.data(), p.windowInputs.size(),
                          "uploading CUDA baseline inputs")) ||
        (failure = Upload(impl, F::Modifiers, p.modifiers.data(), p.modifiers.size(),
                          "uploading CUDA modifier configuration")) ||
        (failure = Upload(impl, F::SmoothWeights, c.smoothWeights.data(), c.smoothWeights.size(),
                          "uploading CUDA smooth weights")) ||
        (program != nullptr && (failure = Upload(impl, F::ConditionProgram, program->data(), program->size(),
                                                 "uploading CUDA condition program"))) ||
        (failure = Upload(impl, F::CompactInputIndices, p.compactInputIndices.data(), p.compactInputIndices.size(),
                          "uploading CUDA compact input indices")) ||
        (failure = Upload(impl, F::CompactInputOffsets, p.compactInputOffsets.data(), p.compactInputOffsets.size(),
                          "uploading CUDA compact input offsets")) ||
        (failure = Upload(impl, F::SharedEligibleIndices, p.sharedEligibleIndices.data(),
                          p.sharedEligibleIndices.size(), "uploading CUDA shared eligible indices")) ||
        (failure = Upload(impl, F::Evaluator, &c.evaluator, 1, "uploading CUDA evaluator configuration"));
    return failure;
}

// Writes the incumbent's sample, input count and mutation count in both cases: without an
// incumbent they are zeros, so the device starts from an invalid sample and not from whatever the
// memory held. With one, the window inputs become the incumbent's inputs by a copy on the device,
// so UploadResident must have run before.
Failure SeedIncumbent(CudaSearchExecutor::Impl& impl)
{
    constexpr const char* step = "initializing CUDA search state";
    CudaSearchDeviceApi& device = impl.device;
    cuda_search_detail::DeviceSample sample;
    // Zero-filled without an incumbent, padding included.
    std::memset(static_cast<void*>(&sample), 0, sizeof sample);
    u32 inputCount = 0;
    u32 mutationCount = 0;
    const u64 windowInputs = impl.plan.windowInputs.size();
    if (const std::optional<CudaSearchIncumbent>& incumbent = impl.configuration.incumbent) {
        sample.score = incumbent->score;
        sample.timeMs = incumbent->timeMs;
        sample.detail0 = incumbent->detail0;
        sample.detail1 = incumbent->detail1;
        sample.candidateId = incumbent->candidateId;
        sample.orderKey = 0;
        sample.slotIndex = ~u32{0};
        sample.evaluationTick = incumbent->evaluationTick;
        // The incumbent is taken to use the unmodified window inputs, which is why its count is
        // theirs and not a separate field.
        sample.inputCount = static_cast<u32>(windowInputs);
        sample.valid = true;
        sample.mutation = incumbent->mutation;
        sample.preciseFinish = incumbent->preciseFinish;
        inputCount = static_cast<u32>(windowInputs);
        mutationCount = incumbent->mutationCount;
    }
    // Each later copy runs only if the one before succeeded, so error keeps the first failure,
    // reported under the one step text.
    int error = device.CopyToDevice(impl.Fixed(F::IncumbentSample).Data(), &sample, sizeof sample);
    if (error == CudaSearchDeviceApi::Success) {
        error = device.CopyToDevice(impl.Fixed(F::IncumbentInputCount).Data(), &inputCount, sizeof inputCount);
    }
    if (error == CudaSearchDeviceApi::Success) {
        error = device.CopyToDevice(impl.Fixed(F::IncumbentMutationCount).Data(), &mutationCount, sizeof mutationCount);
    }
    // With no window inputs both buffers hold nothing, so the copy is skipped.
    if (error == CudaSearchDeviceApi::Success && impl.configuration.incumbent && windowInputs != 0) {
        error = device.CopyOnDevice(impl.Fixed(F::IncumbentInputs).Data(), impl.Fixed(F::WindowInputs).Data(),
                                    windowInputs * sizeof(CudaSearchInputEvent));
    }
    if (error != CudaSearchDeviceApi::Success) {
        return {CudaSearchErrorReport(device, step, error)};
    }
    if (impl.configuration.incumbent) {
        // Ten window inputs add 72 + 160 = 232 bytes. The zero writes made without an incumbent
        // are not counted.
        impl.creationUploadBytes += 72 + 16 * windowInputs;
        // The incumbent already brings a score for these inputs.
        impl.baselineEvaluated = true;
    }
    return {};
}

// Fills the metrics and occupancy for the three minimum block counts. The variant depends on the
// stunt setting, the evaluator kind and the plan's plainTicks, so the plan must be complete.
Failure ReadKernelMetrics(CudaSearchExecutor::Impl& impl)
{
    CudaSearchDeviceApi& device = impl.device;
    u32 maxThreads = 0;
    if (const int error = device.DeviceShape(&impl.multiprocessorCount, &maxThreads); error != CudaSearchDeviceApi::Success) {
        return {CudaSearchErrorReport(device, "querying CUDA device properties", error)};
    }
    const CudaSessionModule* module = impl.configuration.sessionSpecialization.get();
    const CudaRegisteredSimulationVariant variant = ChooseCudaRegisteredSimulationVariant(
        impl.configuration.branchState.stuntsEnabled != 0, impl.configuration.evaluator.kind, impl.plan.plainTicks);
    for (std::size_t index = 0; index < 3; ++index) {
        CudaKernelMetrics& metrics = impl.kernelMetrics[index];
        // The session module is asked first; without one, or when it returns false, the registered
        // kernels answer for this block count, so the three entries may come from different
        // sources.
        if (module == nullptr || !device.SessionKernelMetrics(*module, MinimumBlocks[index], &metrics)) {
            // Passed by address so that the call can replace it with the name of the step that
            // failed.
            const char* step = "querying CUDA simulation kernel attributes";
            const int error = device.RegisteredKernelMetrics(variant, impl.plan.handlingSpecialization,
                                                             MinimumBlocks[index], &metrics, &step);
            if (error != CudaSearchDeviceApi::Success) {
                return {CudaSearchErrorReport(device, step, error)};
            }
        }
        // Resident threads as a share of what a multiprocessor can hold: 16 active blocks of 32
        // threads against a limit of 2048 would give 0.25. A limit of 0 gives 0.0 instead of a
        // division by zero.
        impl.theoreticalOccupancy[index] =
            maxThreads == 0 ? 0.0
                            : static_cast<double>(metrics.activeBlocksPerMultiprocessor) * CudaSimulationBlockSize /
                                  static_cast<double>(maxThreads);
    }
    return {};
}

// Runs every creation step on an Impl that already holds its own copy of the configuration. A
// failure can leave it partly filled, so the caller has to drop it.
Failure Build(CudaSearchExecutor::Impl& impl)
{
    CudaSearchDeviceApi& device = impl.device;
    CudaSearchExecutorConfiguration& c = impl.configuration;
    // The static configuration is given as a device address, so its header has to be copied to the
    // host before it can be read.
    CudaPackedStaticConfigurationHeader header;
    if (const int error = device.CopyToHost(&header, c.deviceStaticConfiguration, sizeof header);
        error != CudaSearchDeviceApi::Success) {
        return {CudaSearchErrorReport(device, "reading CUDA static configuration", error)};
    }
    if (const char* refusal = PlanCudaSearchExecutor(c, header, impl.plan)) {
        return {refusal};
    }
    // From here the configuration holds times relative to the mutable boundary, without the prefix
    // events. This must follow planning, and the result must not be planned again, since the
    // boundary would then be subtracted twice.
    c.baselineInputs = impl.plan.windowInputs;
    c.modifiers = impl.plan.modifiers;
    c.maximumEventCount = impl.plan.windowEventCapacity;
    // Both are settled for the maximum batch size, the same capacity the buffers below are sized
    // for.
    impl.coalescedStorageBytes = CudaCoalescedEditStorageBytes(impl.plan, c.maximumBatchSize);
    impl.editsShareScratch = CudaEditsShareScratch(impl.plan, c.maximumBatchSize, impl.coalescedStorageBytes);

    const CudaSearchCapacitySizes sizes =
        CudaSearchCapacityBufferSizes(impl.plan, c.maximumBatchSize, CudaSearchEvaluatorIsFinishTime(c));
    bool allocated = AllocateFixed(impl);
    for (std::size_t index = 0; allocated && index < sizes.size(); ++index) {
        allocated = impl.capacity[index].Reset(device, sizes[index].count, sizes[index].elementSize);
    }
    // The mapped word is requested only when all buffers were made, because || skips the call
    // otherwise; the destructor then finds a null host pointer and frees nothing.
    if (!allocated || device.AllocateMappedWord(&impl.cancellationHost, &impl.cancellationDevice) !=
                          CudaSearchDeviceApi::Success) {
        return {AllocationFailure};
    }
    // Describes the reduction only to ask for its storage size: the storage buffer is still empty
    // here, so its pointer is null and its size 0. The sample count is one more than the batch, as
    // CandidateSamples is sized; widening first keeps the + 1 from wrapping.
    const CudaWinnerReduction reduction = CudaSearchWinnerReduction(
        impl, impl.Capacity(CudaSearchCapacityBuffer::CandidateSamples), u64{c.maximumBatchSize} + 1);
    if (const int error = device.ReductionStorageBytes(reduction, &impl.reductionStorageBytes);
        error != CudaSearchDeviceApi::Success) {
        return {CudaSearchErrorReport(device, "sizing CUDA winner reduction", error)};
    }
    // An element size of 1 makes the count a number of bytes.
    if (!impl.Fixed(F::ReductionStorage).Reset(device, impl.reductionStorageBytes, 1)) {
        return {"CUDA winner reduction allocation failed"};
    }
    // The order is needed: SeedIncumbent copies from the window inputs that UploadResident puts on
    // the device.
    Failure failure;
    (failure = UploadResident(impl)) || (failure = SeedIncumbent(impl)) || (failure = ReadKernelMetrics(impl));
    // Totals come last so that they include the reduction storage made above.
    if (!failure) {
        impl.RecomputeTotals();
    }
    return failure;
}

// A caller that passes no diagnostic simply gets no text.
void Describe(std::string* diagnostic, const std::string& text) noexcept
{
    if (diagnostic == nullptr) {
        return;
    }
    AssignText(*diagnostic, text);
}

}  // namespace cuda_search_executor_create_detail

// The mapped word is not held by a buffer object, so it is freed by hand; the buffers free
// themselves afterwards as members. Both use the device reference, so the device must outlive the
// executor.
CudaSearchExecutor::Impl::~Impl()
{
    if (cancellationHost != nullptr) {
        device.FreeMappedWord(cancellationHost);
    }
}

// Sums afresh from the buffers instead of adjusting old totals, so it can be called again after
// any buffer changes size. Empty buffers add 0.
void CudaSearchExecutor::Impl::RecomputeTotals()
{
    u64 resident = 4;
    for (const CudaSearchDeviceBuffer& buffer : fixed) {
        resident += buffer.Bytes();
    }
    for (const CudaSearchDeviceBuffer& buffer : capacity) {
        resident += buffer.Bytes();
    }
    residentDeviceBytes = resident;
    // For a batch of 1000 the samples count as 64 * (1001 + 1) = 64128 bytes, to which the
    // reduction storage is added.
    winnerSelectionDeviceBytes =
        CudaSearchSampleBytes * (Capacity(CudaSearchCapacityBuffer::CandidateSamples).Count() +
                                 Fixed(CudaSearchFixedBuffer::ReductionOutput).Count()) +
        Fixed(CudaSearchFixedBuffer::ReductionStorage).Bytes();
}

// Decides whether the three refinement buffers get one entry per candidate or stay empty.
bool CudaSearchEvaluatorIsFinishTime(const CudaSearchExecutorConfiguration& configuration) noexcept
{
    return configuration.evaluator.kind == CudaSearchEvaluatorKind::FinishTime;
}

// The result only borrows pointers, so it goes stale once the samples, output or storage buffer is
// reset. The count is not checked here: samples must hold at least sampleCount records.
CudaWinnerReduction CudaSearchWinnerReduction(CudaSearchExecutor::Impl& impl, const CudaSearchDeviceBuffer& samples,
                                              u64 sampleCount) noexcept
{
    CudaWinnerReduction reduction;
    reduction.samples = static_cast<const cuda_search_detail::DeviceSample*>(samples.Data());
    reduction.sampleCount = sampleCount;
    reduction.output =
        static_cast<cuda_search_detail::DeviceSample*>(impl.Fixed(CudaSearchFixedBuffer::ReductionOutput).Data());
    reduction.storage = impl.Fixed(CudaSearchFixedBuffer::ReductionStorage).Data();
    reduction.storageBytes = impl.reductionStorageBytes;
    reduction.maximise = CudaSearchEvaluatorMaximises(impl.configuration.evaluator.kind);
    return reduction;
}

// Refuses a bad configuration before anything is allocated, then lets Build do the work on a
// private copy, so the caller's configuration is not changed. An empty result comes with the
// reason in diagnostic, and a success clears it.
std::optional<CudaSearchExecutor> CudaSearchExecutor::CreateOnDevice(CudaSearchDeviceApi& device,
                                                                     const CudaSearchExecutorConfiguration& configuration,
                                                                     std::string* diagnostic) noexcept
{
    namespace d = cuda_search_executor_create_detail;
    if (const char* refusal = CheckCudaSearchExecutorConfiguration(configuration)) {
        d::Describe(diagnostic, refusal);
        return std::nullopt;
    }
    // The function is noexcept, so an exception from the allocations, copies or planning has to
    // end here and become a refusal.
    try {
        auto impl = std::make_unique<Impl>(device);
        impl->configuration = configuration;
        if (const d::Failure failure = d::Build(*impl)) {
            // The buffers go with the implementation.
            d::Describe(diagnostic, failure.text);
            return std::nullopt;
        }
        d::Describe(diagnostic, {});
        return CudaSearchExecutor(std::move(impl));
    } catch (const std::bad_alloc&) {
        d::Describe(diagnostic, d::AllocationFailure);
        return std::nullopt;
    } catch (...) {
        // The door: any other escape refuses the executor with its text.
        d::Describe(diagnostic, d::AllocationFailure);
        return std::nullopt;
    }
}

// Gives "<step> failed: <name> (<description>)". A null from either device lookup is replaced by a
// fixed text, since building a string from null is undefined.
std::string CudaSearchErrorReport(CudaSearchDeviceApi& device, const char* step, int error)
{
    const char* name = device.ErrorName(error);
    const char* description = device.ErrorDescription(error);
    return std::string(step) + " failed: " + (name != nullptr ? name : "unknown") + " (" +
           (description != nullptr ? description : "unknown CUDA runtime error") + ")";
}

}  // namespace vantorel::simulation
