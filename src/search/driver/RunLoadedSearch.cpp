/*
 * Builds the parts of a search from its request, runs the algorithm on the loaded sandbox and
 * completes the result with the best run's timeline. The parts live in this function's frame and
 * the execution context mostly refers to them, so they must stay in place until the algorithm
 * returns. Live updates may take a detour through a relay, and on the GPU path through a sampler
 * as well, which is finished before the result is handed on.
 */
#include "search/driver/RunLoadedSearch.h"

#include "search/driver/LiveUpdateRelay.h"
#include "search/gpu/ReferenceWinnerWorker.h"
#include "search/gpu/SandboxCudaSearchDevice.h"
#include "search/mutation/CompositeInputMutator.h"
#include "search/records/SearchExecutionContext.h"
#include "search/registry/RegistrationSettings.h"
#include "search/registry/SearchRegistries.h"
#include "search/run/RunControlCalls.h"
#include "search/run/SearchClock.h"
#include "search/run/SearchSandboxOptions.h"
#include "search/timeline/AsyncImprovementTimelineSampler.h"
#include "search/timeline/TimelineSampling.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace quenwick {

namespace run_loaded_search_detail {

std::unique_ptr<InputMutator> BuildPipeline(const SearchRequest& request)
{
    std::vector<std::unique_ptr<InputMutator>> passes;
    passes.reserve(request.modifierPasses.size());
    for (const SearchComponentConfiguration& pass : request.modifierPasses) {
        // The lookup is dereferenced unchecked, so each id must have passed the request check. The
        // order of the passes is the request's.
        passes.push_back(CreateMutatorFromRegistration(*FindInputMutator(pass.id), pass.settings, kSearchTickMs));
    }
    return std::make_unique<CompositeInputMutator>(std::move(passes));
}

// Samples on a sandbox of its own, opened from the scenario bytes, so the one the search ran on is
// not touched.
void SampleFinalBestRun(const SearchRequest& request, const std::vector<std::uint8_t>& scenarioBytes,
                        const vantorel::ReplayIdentity& identity, const SearchRunControl* control,
                        SearchResult& result)
{
    SearchRequest samplingRequest = request;
    // The timeline of a GPU run is sampled with the reference backend; other backends keep their
    // own. The change is made on a copy because the caller's request is const.
    if (samplingRequest.backend == SearchBackend::Cuda) {
        samplingRequest.backend = SearchBackend::Reference;
    }
    TimelineSamplingSandbox sampling = OpenTimelineSamplingSandbox(samplingRequest, scenarioBytes, identity);
    result.timeline = SampleRunTimeline(sampling, result.inputs, control, true);
}

}  // namespace run_loaded_search_detail

SearchResult RunLoadedSearch(const SearchRequest& request, const std::vector<std::uint8_t>& scenarioBytes,
                             const vantorel::ReplayIdentity& identity, vantorel::experimental::PhysicsSandbox& sandbox,
                             const SearchAlgorithmRegistration& algorithmRegistration,
                             const EvaluationTargetRegistration& targetRegistration, const SearchRunControl* control)
{
    // Declared in the reverse of their release.
    const std::unique_ptr<SearchAlgorithm> algorithm =
        CreateFromRegistration(algorithmRegistration, request.searchAlgorithm.settings, kSearchTickMs);
    const std::unique_ptr<InputMutator> mutator = run_loaded_search_detail::BuildPipeline(request);
    const std::unique_ptr<IterationEvaluator> evaluator =
        CreateFromRegistration(targetRegistration, request.evaluationTarget.settings, kSearchTickMs);
    ReportProgress(control, SearchStage::PreparingSearch);

    // The GPU path: the device's form of the run, and the thread that replays its winners.
    std::optional<CudaSearchDevice> cudaDevice;
    std::optional<SearchExecutionContext::CudaRun> cuda;
    std::optional<ReferenceWinnerWorker> winnerWorker;
    if (request.backend == SearchBackend::Cuda) {
        cudaDevice = SandboxCudaSearchDevice(sandbox);
        // The run record points into cudaDevice, so that optional must be filled first and not be
        // reset or refilled while the algorithm runs.
        cuda = SearchExecutionContext::CudaRun{PrepareCudaSearch(request, targetRegistration.id), request.concurrency,
                                               request.cudaCalibrationEnabled, request.cudaSessionSpecializationEnabled,
                                               &*cudaDevice};
        winnerWorker.emplace(request, scenarioBytes, identity);
    }

    // These stay empty unless the caller has a live update callback and asked for sampled
    // improvements; the context then gets the caller's control unchanged.
    std::optional<SearchRunControl> relayedControl;
    std::optional<LiveUpdateRelay> relay;
    std::optional<AsyncImprovementTimelineSampler> sampler;
    if (control != nullptr && control->liveUpdate && control->sampleLiveImprovements) {
        // A copy, so that replacing its live update callback below leaves the caller's control as
        // it was.
        relayedControl = *control;
        // The sampler delivers through the improvement callback. Without one, even a GPU run has
        // its timelines sampled inside the relay.
        if (request.backend == SearchBackend::Cuda && control->improvement) {
            sampler.emplace(request, scenarioBytes, identity, control, control->improvement);
        }
        relay.emplace(control->liveUpdate, sampler ? &*sampler : nullptr, request, scenarioBytes, identity, control);
        // The relay holds the caller's callback and this lambda calls the relay, so the algorithm
        // sees a single callback. The lambda refers to the local optional and must not be called
        // after this function returns.
        relayedControl->liveUpdate = [&relay](const SearchLiveUpdate& update) { relay->Relay(update); };
    }

    // Absent parts are passed as null pointers or an empty resolver. The GPU record is moved in
    // and must not be used here afterwards, while the device it points to stays where it is.
    const SearchExecutionContext context{sandbox,
                                         kSearchTickMs,
                                         *mutator,
                                         *evaluator,
                                         relayedControl ? &*relayedControl : control,
                                         request.simulationHorizonMs,
                                         request.conditionProgram ? &*request.conditionProgram : nullptr,
                                         WallClockSeconds(),
                                         winnerWorker ? winnerWorker->Resolver() : SearchExecutionContext::CudaWinnerResolver{},
                                         std::move(cuda)};
    SearchResult result = algorithm->Run(context);

    // Finished before the cancellation check, so a failure in the sampler is rethrown on this
    // thread and takes precedence over a cancellation.
    if (sampler) {
        if (std::exception_ptr failure = sampler->Finish(false)) {
            std::rethrow_exception(failure);
        }
    }
    if (control != nullptr) {
        // Checked even though the algorithm has returned, so a cancelled search ends in an
        // exception and not in a partial result.
        ThrowIfCancelled(control);
        // Only a control can switch the final sampling off; with a null control it is done.
        if (!control->sampleFinalBestRun) {
            return result;
        }
        ReportProgress(control, SearchStage::PreparingFinalSampling);
    }
    run_loaded_search_detail::SampleFinalBestRun(request, scenarioBytes, identity, control, result);
    return result;
}

}  // namespace quenwick
