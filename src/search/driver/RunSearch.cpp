/*
 * Takes a search from its request to its result: the request is checked, then goes to the CPU
 * worker threads or to a single sandbox, fresh or cached. Both sandbox paths end alike, with the
 * merged inputs placed on the sandbox before the loaded search runs. Stages are reported before
 * the work they name. The cached path holds its entry's mutex for the whole run, because the
 * search works on the shared sandbox itself.
 */
#include "search/driver/RunSearch.h"

#include "search/driver/ApplyBaseInputScript.h"
#include "search/driver/RunLoadedSearch.h"
#include "search/driver/SearchRequestCheck.h"
#include "search/driver/SearchSandboxCache.h"
#include "search/parallel/RunMultiThreadedCpuSearch.h"
#include "search/run/RunControlCalls.h"
#include "search/run/SearchSandboxOptions.h"
#include "search/run/UnwrapSearchStep.h"

#include "vantorel/validation/AssetSource.h"
#include "vantorel/validation/ReplayFile.h"

#include <mutex>
#include <utility>

namespace quenwick {

namespace run_search_detail {

using namespace vantorel::experimental;

PhysicsSandboxOptions DriverSandboxOptions(const SearchRequest& request)
{
    // The specialization setting counts only with the CUDA backend: a Reference request that has
    // it set still passes false.
    return SearchSandboxOptions(request.backend, request.simulationHorizonMs,
                                request.backend == SearchBackend::Cuda && request.cudaSessionSpecializationEnabled);
}

SearchResult RunOnFreshSandbox(const CheckedSearchRequest& checked, const SearchRequest& caller,
                               const vantorel::ReplayIdentity& identity, const SearchRunControl* control)
{
    const SearchRequest& request = checked.request;
    ReportProgress(control, SearchStage::OpeningPackDirectory);
    vantorel::AssetSource source =
        UnwrapSearchStep(vantorel::OpenInstalledPackDirectory(request.packsDirectory), "opening pack directory");
    ThrowIfCancelled(control);
    ReportProgress(control, SearchStage::ReadingScenario);
    // Kept in a local until the end: loading gets only a pointer and a size, and the loaded search
    // needs the bytes again to open further sandboxes.
    const std::vector<std::uint8_t> bytes =
        UnwrapSearchStep(vantorel::ReadReplayFile(request.replayPath, identity), "reading replay");
    ThrowIfCancelled(control);
    ReportProgress(control, SearchStage::CreatingSandbox);
    PhysicsSandbox sandbox =
        UnwrapSearchStep(CreatePhysicsSandbox(std::move(source), DriverSandboxOptions(request)), "creating sandbox");
    ThrowIfCancelled(control);
    ReportProgress(control, SearchStage::LoadingScenario);
    UnwrapSearchStep(sandbox.LoadScenario({bytes.data(), bytes.size()}, identity), "loading scenario");
    // Read after loading, since these are the scenario's own inputs that the base script is merged
    // into.
    const InputEventList canonical = UnwrapSearchStep(sandbox.ReadInputs(), "reading canonical inputs");
    ReportProgress(control, SearchStage::ApplyingBaseInputs);
    // The caller's request serves here because only its base script events are read, and the check
    // leaves those alone; the checked copy differs in its modifier passes.
    UnwrapSearchStep(sandbox.ReplaceInputs(ApplyBaseInputScript(caller, canonical)), "applying base input script");
    ThrowIfCancelled(control);
    return RunLoadedSearch(request, bytes, identity, sandbox, *checked.algorithm, *checked.target, control);
}

// Stores each piece as soon as it exists; only a completed preparation
// marks the entry prepared, so a failed one starts again next time.
void PrepareCachedSandbox(CachedSearchSandbox& entry, const SearchRequest& request,
                          const vantorel::ReplayIdentity& identity, const SearchRunControl* control)
{
    // An earlier attempt that threw may have left a sandbox or a state behind. Both are dropped
    // before new ones are made.
    entry.prepared = false;
    entry.sandbox.reset();
    entry.initialState.reset();
    ReportProgress(control, SearchStage::OpeningPackDirectory);
    vantorel::AssetSource source = UnwrapSearchStep(vantorel::OpenInstalledPackDirectory(request.packsDirectory),
                                                    "opening cached pack directory");
    ReportProgress(control, SearchStage::ReadingScenario);
    // The bytes stay in the entry so that later runs can open their sampling sandboxes without
    // reading the replay again.
    entry.scenarioBytes = UnwrapSearchStep(vantorel::ReadReplayFile(request.replayPath, identity), "reading cached replay");
    ReportProgress(control, SearchStage::CreatingSandbox);
    entry.sandbox = UnwrapSearchStep(CreatePhysicsSandbox(std::move(source), DriverSandboxOptions(request)),
                                     "creating cached sandbox");
    ReportProgress(control, SearchStage::LoadingScenario);
    UnwrapSearchStep(entry.sandbox->LoadScenario({entry.scenarioBytes.data(), entry.scenarioBytes.size()}, identity),
                     "loading scenario into cached sandbox");
    // Captured before any base script is applied, so the entry holds the plain scenario and can
    // serve requests with different scripts.
    entry.initialState = UnwrapSearchStep(entry.sandbox->CaptureState(), "capturing cached initial state");
    entry.initialInputs = UnwrapSearchStep(entry.sandbox->ReadInputs(), "reading cached initial inputs");
    // Cancellation is checked before and after this function but not within it, so a search
    // cancelled meanwhile can still leave a prepared entry for the next one.
    entry.prepared = true;
}

SearchResult RunOnCachedSandbox(const CheckedSearchRequest& checked, const SearchRequest& caller,
                                const vantorel::ReplayIdentity& identity, const SearchRunControl* control)
{
    const SearchRequest& request = checked.request;
    // The shared pointer keeps the entry alive for this run, whatever the cache does with its own.
    // It is declared before the lock, so the mutex is released first.
    const std::shared_ptr<CachedSearchSandbox> entry =
        SearchSandboxCache::Process().Acquire(CachedSearchSandboxKey::Of(request));
    const std::lock_guard lock(entry->mutex);
    // Waiting for the mutex can last as long as another search on this entry, so cancellation is
    // checked again before any work.
    ThrowIfCancelled(control);
    if (entry->prepared) {
        ReportProgress(control, SearchStage::RestoringPreparedSandbox);
        // The previous run left the sandbox in whatever state it reached, so both the state and
        // the inputs are put back.
        UnwrapSearchStep(entry->sandbox->RestoreState(*entry->initialState), "restoring cached initial state");
        UnwrapSearchStep(entry->sandbox->ReplaceInputs(entry->initialInputs), "restoring cached initial inputs");
    } else {
        PrepareCachedSandbox(*entry, request, identity, control);
    }
    ReportProgress(control, SearchStage::ApplyingBaseInputs);
    // The merge starts from the stored initial inputs, not from those of the last run, so base
    // scripts do not pile up from one search to the next.
    UnwrapSearchStep(entry->sandbox->ReplaceInputs(ApplyBaseInputScript(caller, entry->initialInputs)),
                     "applying base input script");
    ThrowIfCancelled(control);
    return RunLoadedSearch(request, entry->scenarioBytes, identity, *entry->sandbox, *checked.algorithm,
                           *checked.target, control);
}

}  // namespace run_search_detail

SearchResult RunSearch(const SearchRequest& request, const SearchRunControl* control)
{
    // Comes before the cancellation check and any loading, so a bad request is reported as such
    // even when the search is already cancelled.
    const CheckedSearchRequest checked = CheckSearchRequest(request);
    if (request.backend == SearchBackend::MultiThreadedCpu) {
        // Gets the checked request with its clamped passes. The cache setting is not consulted on
        // this branch.
        return RunMultiThreadedCpuSearch(checked.request, *checked.algorithm, *checked.target, control);
    }
    ThrowIfCancelled(control);
    const vantorel::ReplayIdentity identity{request.replayPath};
    if (control != nullptr && control->reuseCachedSandbox) {
        return run_search_detail::RunOnCachedSandbox(checked, request, identity, control);
    }
    return run_search_detail::RunOnFreshSandbox(checked, request, identity, control);
}

}  // namespace quenwick
