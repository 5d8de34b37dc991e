/*
 * Sets up a multi-threaded brute-force search, runs it and tears it down. The scenario is loaded
 * once into a base sandbox, which is then cloned for each worker; the evaluator and the shared
 * state are built around the same scenario bytes and request. The calling thread then starts the
 * workers, merges their reports until they have finished, joins them and asks the coordinator for
 * the result. The shared state refers to locals of this call, so the order in which they are
 * declared matters.
 */
#include "search/parallel/RunMultiThreadedCpuSearch.h"

#include "search/algorithms/BasicBruteForceSettings.h"
#include "search/driver/ApplyBaseInputScript.h"
#include "search/parallel/CpuSearchCoordinator.h"
#include "search/parallel/CpuSearchWorkers.h"
#include "search/registry/RegistrationSettings.h"
#include "search/run/RunControlCalls.h"
#include "search/run/SearchClock.h"
#include "search/run/SearchSandboxOptions.h"
#include "search/run/UnwrapSearchStep.h"

#include "vantorel/validation/AssetSource.h"
#include "vantorel/validation/ReplayFile.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace quenwick {

namespace run_multi_threaded_cpu_search_detail {

using namespace vantorel::experimental;

// The shared sandbox: the scenario loaded once with the base inputs applied.
PhysicsSandbox LoadSharedSandbox(const SearchRequest& request, const vantorel::ReplayIdentity& identity,
                                 const SearchRunControl* control, std::vector<std::uint8_t>& scenarioBytes)
{
    ReportProgress(control, SearchStage::OpeningPackDirectory);
    vantorel::AssetSource source = UnwrapSearchStep(vantorel::OpenInstalledPackDirectory(request.packsDirectory),
                                                    "opening shared CPU pack directory");
    ReportProgress(control, SearchStage::ReadingScenario);
    // Handed back through the parameter because each worker's loaded search is later given the
    // same bytes.
    scenarioBytes = UnwrapSearchStep(vantorel::ReadReplayFile(request.replayPath, identity), "reading shared CPU replay");
    ReportProgress(control, SearchStage::CreatingSandbox);
    PhysicsSandbox sandbox = UnwrapSearchStep(
        CreatePhysicsSandbox(std::move(source),
                             SearchSandboxOptions(SearchBackend::MultiThreadedCpu, request.simulationHorizonMs, false)),
        "creating shared CPU sandbox");
    ReportProgress(control, SearchStage::LoadingScenario);
    UnwrapSearchStep(sandbox.LoadScenario({scenarioBytes.data(), scenarioBytes.size()}, identity),
                     "loading shared CPU scenario");
    // Read only after the scenario is loaded, since the base input script is applied to the
    // scenario's own inputs and the outcome then replaces them.
    const InputEventList canonical = UnwrapSearchStep(sandbox.ReadInputs(), "reading shared CPU canonical inputs");
    ReportProgress(control, SearchStage::ApplyingBaseInputs);
    UnwrapSearchStep(sandbox.ReplaceInputs(ApplyBaseInputScript(request, canonical)), "applying shared CPU baseline");
    return sandbox;
}

// Clones are made one after another on the calling thread, before any worker exists, so nothing
// else touches the base meanwhile. With 8 workers the reported progress runs from 1 of 8 to 8 of
// 8.
std::vector<PhysicsSandbox> CloneForWorkers(const PhysicsSandbox& base, std::uint32_t workerCount,
                                            const SearchRunControl* control)
{
    std::vector<PhysicsSandbox> clones;
    clones.reserve(workerCount);
    for (std::uint32_t worker = 0; worker < workerCount; ++worker) {
        clones.push_back(UnwrapSearchStep(ClonePhysicsSandbox(base), "cloning shared CPU sandbox"));
        ReportProgress(control, SearchStage::PreparingSearch, worker + 1, workerCount);
    }
    return clones;
}

}  // namespace run_multi_threaded_cpu_search_detail

SearchResult RunMultiThreadedCpuSearch(const SearchRequest& request,
                                       const SearchAlgorithmRegistration& algorithmRegistration,
                                       const EvaluationTargetRegistration& targetRegistration,
                                       const SearchRunControl* control)
{
    // Checked before the costly loading, so a run that is already cancelled opens nothing.
    ThrowIfCancelled(control);
    // The lower bound also keeps the worker count from being 0 where the iteration limit is
    // divided by it.
    if (request.concurrency < 1 || request.concurrency > kMaximumCpuWorkers) {
        throw std::invalid_argument("CPU worker count must be between 1 and " + std::to_string(kMaximumCpuWorkers));
    }
    if (request.searchAlgorithm.id != "basic-brute-force") {
        throw std::invalid_argument("multi-threaded CPU does not support search algorithm: " +
                                    request.searchAlgorithm.id);
    }
    // Taken before loading and cloning, so a time measured from here includes the set-up.
    const std::int64_t startNs = MonotonicNowNs();
    const vantorel::ReplayIdentity identity{request.replayPath};
    std::vector<std::uint8_t> scenarioBytes;
    const vantorel::experimental::PhysicsSandbox base =
        run_multi_threaded_cpu_search_detail::LoadSharedSandbox(request, identity, control, scenarioBytes);
    std::vector<vantorel::experimental::PhysicsSandbox> clones =
        run_multi_threaded_cpu_search_detail::CloneForWorkers(base, request.concurrency, control);

    // One evaluator serves all comparisons between workers, and the shared ordering holds only a
    // reference to it, so it has to outlive the shared state.
    const std::unique_ptr<IterationEvaluator> evaluator =
        CreateFromRegistration(targetRegistration, request.evaluationTarget.settings, kSearchTickMs);
    // These settings can be read as brute-force settings because any other algorithm was turned
    // away above. The flag decides whether workers publish their improvements to each other and
    // start from the shared incumbent.
    const bool autoPromoteBest =
        BasicBruteForceSettings::Check(request.searchAlgorithm.settings, kSearchTickMs).Require().autoPromoteBest;
    // The description keeps references to the request, bytes, identity and registrations instead
    // of copies. Those locals are declared earlier and therefore destroyed later.
    CpuSearchShared shared({request, scenarioBytes, identity, algorithmRegistration, targetRegistration, control,
                            autoPromoteBest},
                           *evaluator);
    CpuSearchCoordinator coordinator(shared, base, control, startNs);
    // Declared last so that it is destroyed first: if starting or merging throws, its destructor
    // stops and joins the threads while the shared state, coordinator and base sandbox still
    // exist.
    CpuSearchWorkers workers(shared);
    workers.Start(clones);
    coordinator.MergeUntilFinished();
    // Finished slots do not mean ended threads, so the join comes before the final result is
    // gathered.
    workers.JoinAll();
    return coordinator.Finish();
}

}  // namespace quenwick
