/*
 * Builds the parameter records of one search batch from the executor's configuration, plan and
 * device buffers; it launches nothing itself. The constructor works out the encoding flags and the
 * storage descriptions once, and the record methods copy them, so the kernels of a batch agree on
 * where the candidates' inputs lie. SetBranch and SetCandidateInputs fill the fields that several
 * records share, and each method adds the rest. Records are linked through common buffers: the
 * samples given to the simulation, for example, are also those given to the reduction and the
 * finalization.
 */
#include "simulation/backends/cuda/CudaSearchBatchParameters.h"

#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"

#include <chrono>

namespace vantorel::simulation {

namespace cuda_search_batch_parameters_detail {

// The duration counts in seconds with a fraction, so 1500 ms after the epoch reads as 1.5. The
// system clock can be set back, so a later reading is not certain to be larger.
double SecondsSinceEpoch() noexcept
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace cuda_search_batch_parameters_detail

// Keeps a reference to impl, not a copy, so the executor must outlive this object. The storage
// descriptions are fixed here, and a batch with another candidate count needs a new object.
CudaSearchBatchParameters::CudaSearchBatchParameters(CudaSearchExecutor::Impl& impl, u64 firstCandidateId,
                                                     u32 candidateCount, bool baseline) noexcept
    : impl_(impl), firstCandidateId_(firstCandidateId), candidateCount_(candidateCount), baseline_(baseline)
{
    const CudaSearchExecutorPlan& plan = impl.plan;
    flags_ = {plan.compactSteering, plan.coalescedEdits, plan.sparseEvents};
    if (plan.coalescedEdits) {
        // With editsShareScratch the edits live in the memory of InputScratchA, which Generation
        // also hands out as inputScratchA. Both names then mean the same bytes, and a write
        // through one can destroy what the other holds.
        void* storage = impl.editsShareScratch ? impl.Capacity(C::InputScratchA).Data()
                                               : impl.Capacity(C::CoalescedEdits).Data();
        // The edit storage is described for this batch's candidateCount, not for the largest
        // batch, so each kernel that touches the edits has to receive this same description.
        editStorage_ = CudaCoalescedEditStorageFor(storage, candidateCount, plan.editCapacity, plan.coalescedInputCount,
                                                   plan.narrowEdits);
    }
    // Set only when the plan uses sparse events. The records carry sparseStorage_ in either case,
    // so a kernel must look at the flags before it follows these pointers.
    if (plan.sparseEvents) {
        sparseStorage_ = {Data<u32>(C::SparseCountsA), Data<u32>(C::SparseCountsB),
                          impl.Capacity(C::SparseEventsA).Data(), impl.Capacity(C::SparseEventsB).Data(),
                          candidateCount, plan.windowEventCapacity};
    }
    // Takes maximumBatchSize where the two storages above take candidateCount. For 300 candidates
    // in an executor set up for 1000, the edits and sparse events are described for 300 and the
    // collision buffers for 1000. The values are given in field order, so a reordered field would
    // receive another one's value.
    collision_ = {Data<cuda::collision::CudaCollisionSearchTile>(C::CollisionTilesA),
                  Data<cuda::collision::CudaCollisionSearchTile>(C::CollisionTilesB),
                  Data<GmIso4>(C::ShapePoses),
                  Data<GmBoxAligned>(C::ShapeBounds),
                  Data<cuda::collision::CudaCollisionSurfaceHit>(C::SurfaceHits),
                  Data<cuda::collision::CudaCollisionMeshRange>(C::MeshRanges),
                  Data<u32>(C::CollisionWords),
                  Data<u16>(C::CollisionShorts),
                  impl.configuration.maximumBatchSize,
                  plan.collisionShapeCount,
                  Data<cuda_search_detail::SearchCandidateStunts>(C::CandidateStunts)};
}

// The branch the candidates start from and the clock they run on, as the
// kernels that simulate take them.
template<typename Record>
void CudaSearchBatchParameters::SetBranch(Record& r) const noexcept
{
    // Works on each record type that has these field names. baselineTickCount is left out because
    // not every user needs it: Simulation and FinishRefinement set it themselves, while
    // WinnerCapture does not.
    const CudaSearchExecutorConfiguration& c = impl_.configuration;
    r.deviceScene = c.deviceScene;
    r.deviceStaticConfiguration = c.deviceStaticConfiguration;
    r.branchState = impl_.Fixed(F::BranchState).Data();
    r.branchControls = Data<cuda_search_detail::DeviceControlState>(F::BranchControls);
    r.baselineTicks = Data<CudaControlTick>(F::BaselineTicks);
    r.tickDurationMs = c.tickDurationMs;
    r.prestartDurationMs = c.prestartDurationMs;
    r.branchTimeMs = c.branchTimeMs;
    // The boundary and the event capacity come from the plan, the other times from the
    // configuration.
    r.mutableBoundaryMs = impl_.plan.mutableBoundaryMs;
    r.evaluationStartTimeMs = c.evaluationStartTimeMs;
    r.windowEventCapacity = impl_.plan.windowEventCapacity;
}

// The candidates' inputs in the executor's encoding, as every kernel after
// the generation reads them.
template<typename Record>
void CudaSearchBatchParameters::SetCandidateInputs(Record& r) const noexcept
{
    // Passes the buffers of every encoding at once and leaves the choice to the flags, so the
    // record's layout stays the same whichever encoding the plan uses.
    const CudaSearchExecutorPlan& plan = impl_.plan;
    r.windowInputs = Data<CudaSearchInputEvent>(F::WindowInputs);
    r.windowInputCount = static_cast<u32>(plan.windowInputs.size());
    r.candidateInputs = Data<CudaSearchInputEvent>(C::CandidateInputs);
    r.compactValues = Data<s32>(C::CompactValues);
    r.compactOffsets = Data<u32>(F::CompactInputOffsets);
    r.compactInputCount = static_cast<u32>(plan.compactInputIndices.size());
    // The flags and both storages are the copies Generation hands out too, so the inputs are read
    // in the layout they were written in.
    r.flags = flags_;
    r.editStorage = editStorage_;
    r.sparseStorage = sparseStorage_;
}

// Two buffers given in field order and both of the same type, so swapping them would still
// compile. The record carries no candidate count.
cuda_search_detail::SeedCandidateBestSamplesParameters CudaSearchBatchParameters::Seed() const noexcept
{
    return {Data<cuda_search_detail::DeviceSample>(C::CandidateSamples),
            Data<cuda_search_detail::DeviceSample>(F::IncumbentSample)};
}

// Fills the shared fields by hand: it needs only a few of those SetBranch sets, and it takes
// scratch buffers and the mutation plan, which the later records do without.
cuda_search_detail::GenerateSearchCandidatesParameters CudaSearchBatchParameters::Generation() const noexcept
{
    const CudaSearchExecutorConfiguration& c = impl_.configuration;
    const CudaSearchExecutorPlan& plan = impl_.plan;
    cuda_search_detail::GenerateSearchCandidatesParameters r;
    r.windowInputs = Data<CudaSearchInputEvent>(F::WindowInputs);
    r.windowInputCount = static_cast<u32>(plan.windowInputs.size());
    // Adds the late inputs of the configuration to the plan's tail, so 5 tail inputs and 2 late
    // ones give 7. Only the number is passed, not the inputs.
    r.tailInputCount = static_cast<u32>(plan.tailInputs.size()) + c.lateInputCount;
    r.modifiers = Data<CudaSearchModifierConfiguration>(F::Modifiers);
    r.modifierCount = static_cast<u32>(plan.modifiers.size());
    r.smoothWeights = Data<double>(F::SmoothWeights);
    r.branchControls = Data<cuda_search_detail::DeviceControlState>(F::BranchControls);
    r.tickDurationMs = c.tickDurationMs;
    // The first id is 64 bits wide and the count 32, so ids can go on growing over many batches
    // while one batch stays within a u32.
    r.firstCandidateId = firstCandidateId_;
    r.candidateCount = candidateCount_;
    r.baseline = baseline_;
    r.useLegacyMutationPipelineForTesting = c.useLegacyMutationPipelineForTesting;
    r.canonicalInputs = plan.canonicalInputs;
    r.flags = flags_;
    r.windowEventCapacity = plan.windowEventCapacity;
    r.compactIndices = Data<u32>(F::CompactInputIndices);
    r.compactInputCount = static_cast<u32>(plan.compactInputIndices.size());
    r.compactValues = Data<s32>(C::CompactValues);
    r.candidateSamples = Data<cuda_search_detail::DeviceSample>(C::CandidateSamples);
    r.mutationRecords = Data<u32>(C::MutationRecords);
    r.candidateInputs = Data<CudaSearchInputEvent>(C::CandidateInputs);
    r.inputScratchA = Data<CudaSearchInputEvent>(C::InputScratchA);
    r.inputScratchB = Data<CudaSearchInputEvent>(C::InputScratchB);
    r.editIndexScratch = Data<u32>(C::EditIndexScratch);
    r.sharedEligibleIndices = Data<u32>(F::SharedEligibleIndices);
    r.sharedEligibleCount = static_cast<u32>(plan.sharedEligibleIndices.size());
    // The same description goes to EditEncoding and, through SetCandidateInputs, to the later
    // records; changing it here alone would make them look for the edits elsewhere.
    r.editStorage = editStorage_;
    r.sparseStorage = sparseStorage_;
    r.candidateWordsA = Data<u32>(C::CandidateWordsA);
    r.candidateWordsB = Data<u32>(C::CandidateWordsB);
    r.candidateStatuses = Data<u32>(C::CandidateStatuses);
    r.candidateFlags = Data<u8>(C::CandidateFlags);
    r.cancellation = Cancellation();
    return r;
}

// Takes the window inputs, the candidates' full inputs and the edit storage, but neither flags nor
// sparse storage, so this record alone cannot tell a kernel which encoding is in use.
cuda_search_detail::EncodeSearchCandidateEditsParameters CudaSearchBatchParameters::EditEncoding() const noexcept
{
    cuda_search_detail::EncodeSearchCandidateEditsParameters r;
    r.windowInputs = Data<CudaSearchInputEvent>(F::WindowInputs);
    r.windowInputCount = static_cast<u32>(impl_.plan.windowInputs.size());
    r.candidateInputs = Data<CudaSearchInputEvent>(C::CandidateInputs);
    r.windowEventCapacity = impl_.plan.windowEventCapacity;
    r.candidateWordsA = Data<u32>(C::CandidateWordsA);
    r.editIndexScratch = Data<u32>(C::EditIndexScratch);
    r.editStorage = editStorage_;
    r.candidateStatuses = Data<u32>(C::CandidateStatuses);
    r.candidateFlags = Data<u8>(C::CandidateFlags);
    r.candidateCount = candidateCount_;
    return r;
}

// Gathers what a simulation launch needs, whether it goes to a registered kernel or to a session's
// specialised one, as both take this one argument type.
CudaSimulationKernelArguments CudaSearchBatchParameters::Simulation() const noexcept
{
    const CudaSearchExecutorConfiguration& c = impl_.configuration;
    CudaSimulationKernelArguments r;
    SetBranch(r);
    r.baselineTickCount = impl_.plan.baselineTickCount;
    r.evaluator = Data<CudaSearchEvaluatorConfiguration>(F::Evaluator);
    // The condition is optional. Without one these four fields stay as the record's declaration
    // leaves them, and the instructions must not be read.
    if (c.condition) {
        r.conditionProgram = Data<CudaSearchConditionInstruction>(F::ConditionProgram);
        r.conditionInstructionCount = static_cast<u32>(c.condition->instructions.size());
        r.lastImprovementTimeSeconds = c.condition->lastImprovementTimeSeconds;
        r.lastRestartTimeSeconds = c.condition->lastRestartTimeSeconds;
    }
    // Read once while the record is built, so every candidate of the batch sees the same time
    // however long the kernel runs. A record built again for the same batch carries a later time.
    r.currentTimeSeconds = cuda_search_batch_parameters_detail::SecondsSinceEpoch();
    r.evaluationTickCount = impl_.plan.evaluationTickCount;
    r.firstCandidateId = firstCandidateId_;
    r.candidateCount = candidateCount_;
    r.baseline = baseline_;
    r.candidateSamples = Data<cuda_search_detail::DeviceSample>(C::CandidateSamples);
    // FinishRefinement passes these same states and indices, so nothing may reuse the two buffers
    // between the simulation and the refinement.
    r.refinementStates = impl_.Capacity(C::RefinementStates).Data();
    r.refinementIndices = Data<u32>(C::RefinementIndices);
    SetCandidateInputs(r);
    r.candidateWordsA = Data<u32>(C::CandidateWordsA);
    r.candidateStatuses = Data<u32>(C::CandidateStatuses);
    r.candidateFlags = Data<u8>(C::CandidateFlags);
    r.collision = collision_;
    r.cancellation = Cancellation();
    return r;
}

// Needs the branch, the inputs and the collision buffers again, as the simulation does, but no
// evaluator or condition. finishRefinements is the buffer WinnerCapture passes on for a
// finish-time evaluator.
cuda_search_detail::RefineSearchFinishTimesParameters CudaSearchBatchParameters::FinishRefinement() const noexcept
{
    cuda_search_detail::RefineSearchFinishTimesParameters r;
    SetBranch(r);
    r.baselineTickCount = impl_.plan.baselineTickCount;
    r.candidateSamples = Data<cuda_search_detail::DeviceSample>(C::CandidateSamples);
    r.finishRefinements = Data<cuda::finish::Refinement>(C::FinishRefinements);
    r.refinementStates = impl_.Capacity(C::RefinementStates).Data();
    r.refinementIndices = Data<u32>(C::RefinementIndices);
    SetCandidateInputs(r);
    r.candidateWordsA = Data<u32>(C::CandidateWordsA);
    r.candidateStatuses = Data<u32>(C::CandidateStatuses);
    r.candidateFlags = Data<u8>(C::CandidateFlags);
    r.collision = collision_;
    r.cancellation = Cancellation();
    r.candidateCount = candidateCount_;
    return r;
}

CudaWinnerReduction CudaSearchBatchParameters::WinnerReduction() const noexcept
{
    // Passes one more than the candidate count, so 1000 candidates give 1001. The count is widened
    // before the addition; in 32 bits the largest count plus one would wrap to 0.
    return CudaSearchWinnerReduction(impl_, impl_.Capacity(C::CandidateSamples), u64{candidateCount_} + 1);
}

// Takes the reduction's output, so it belongs after the winner reduction, and passes the
// winnerState buffer that Finalization receives next.
cuda_search_detail::CaptureSearchWinnerStateParameters CudaSearchBatchParameters::WinnerCapture() const noexcept
{
    cuda_search_detail::CaptureSearchWinnerStateParameters r;
    SetBranch(r);
    r.reductionOutput = Data<cuda_search_detail::DeviceSample>(F::ReductionOutput);
    // Only a finish-time evaluator gets the refinement buffer; for the others the field stays as
    // the record's declaration leaves it.
    if (CudaSearchEvaluatorIsFinishTime(impl_.configuration)) {
        r.finishRefinements = Data<cuda::finish::Refinement>(C::FinishRefinements);
    }
    SetCandidateInputs(r);
    r.candidateCount = candidateCount_;
    r.candidateWordsA = Data<u32>(C::CandidateWordsA);
    r.candidateStatuses = Data<u32>(C::CandidateStatuses);
    r.collision = collision_;
    r.winnerState = Data<CudaCandidateState>(F::WinnerState);
    return r;
}

// The last record of a batch: it brings together the reduction's output, the captured state and
// the candidates' inputs with the incumbent's buffers and the summary.
cuda_search_detail::FinalizeSearchBatchParameters CudaSearchBatchParameters::Finalization() const noexcept
{
    const CudaSearchExecutorConfiguration& c = impl_.configuration;
    cuda_search_detail::FinalizeSearchBatchParameters r;
    r.reductionOutput = Data<cuda_search_detail::DeviceSample>(F::ReductionOutput);
    r.winnerState = Data<CudaCandidateState>(F::WinnerState);
    r.candidateSamples = Data<cuda_search_detail::DeviceSample>(C::CandidateSamples);
    SetCandidateInputs(r);
    r.candidateWordsA = Data<u32>(C::CandidateWordsA);
    r.candidateWordsB = Data<u32>(C::CandidateWordsB);
    r.candidateStatuses = Data<u32>(C::CandidateStatuses);
    r.candidateFlags = Data<u8>(C::CandidateFlags);
    r.candidateCount = candidateCount_;
    r.windowEventCapacity = impl_.plan.windowEventCapacity;
    r.evaluationTickCount = impl_.plan.evaluationTickCount;
    // Tells the kernel which direction counts as better, since a bare score does not show whether
    // higher or lower wins.
    r.maximise = CudaSearchEvaluatorMaximises(c.evaluator.kind);
    r.baseline = baseline_;
    r.captureBestState = c.captureBestState;
    // The buffer Seed passes at the start of a batch, so an incumbent stored here is what the next
    // batch is seeded with.
    r.incumbentSample = Data<cuda_search_detail::DeviceSample>(F::IncumbentSample);
    r.incumbentState = Data<CudaCandidateState>(F::IncumbentState);
    // The inputs and their number lie in separate buffers and have to be updated together, or the
    // count would describe another incumbent's inputs.
    r.incumbentInputs = Data<CudaSearchInputEvent>(F::IncumbentInputs);
    r.incumbentInputCount = Data<u32>(F::IncumbentInputCount);
    r.incumbentMutationCount = Data<u32>(F::IncumbentMutationCount);
    r.summary = Data<cuda_search_detail::DeviceBatchSummary>(F::Summary);
    return r;
}

}  // namespace vantorel::simulation
