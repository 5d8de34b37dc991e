/*
 * Keeps the session's map and car data on the CUDA device and starts the device work that needs
 * them. A map is flattened into a host scene and uploaded by ActivateCudaScene;
 * PrepareCudaConfiguration then requires that upload and adds the vehicle and environment
 * configuration. Timeline runs, the fast search module and search executors take the two device
 * addresses from the shared cuda state. Failures are reported through results plus a stored text,
 * mostly cudaInitializationDiagnostic. In builds without CUDA the device entry points still exist
 * but refuse.
 */
#include "simulation/runtime/session/ReplaySimulationSession.h"

#include "simulation/backends/cuda/CudaSessionSpecialization.h"
#include "simulation/backends/cuda/CudaTimelineDeviceApi.h"
#include "simulation/gpu_layouts/BuildCudaHostScene.h"
#include "simulation/gpu_layouts/CudaRuntimeDiagnostics.h"
#include "simulation/runtime/gpu/BuildCudaHostStaticConfiguration.h"
#include "simulation/runtime/gpu/CudaCandidateStateConversion.h"
#include "simulation/runtime/session/ReplaySimulationCudaRuns.h"
#include "simulation/runtime/session/ReplaySimulationSessionImpl.h"

#include <new>
#include <string>
#include <utility>

namespace replay_simulation_session_cuda_detail {

#if !VANTOREL_WITH_CUDA
// Defined under the same condition as the branches that use it, so a CUDA build has no unused
// constant.
constexpr const char* NotCompiled = "CUDA support is not compiled into this build";
#endif

// Lets callers pass null when they want no text; the result they get back is the same either way.
void Tell(std::string* out, const std::string& text)
{
    if (out != nullptr) {
        *out = text;
    }
}

}  // namespace replay_simulation_session_cuda_detail

bool ReplaySimulationSession::Impl::BuildCudaScene(const StaticSceneModelCollection& models,
                                                   vantorel::simulation::CudaHostScene& scene)
{
    namespace sim = vantorel::simulation;
    // The scene is written through the pointer, so the caller may use it only after a true return;
    // on failure the reason is left in cudaInitializationDiagnostic.
    const sim::CudaSceneBuildResult built = sim::BuildCudaHostScene(models, &scene);
    if (built != sim::CudaSceneBuildResult::Success) {
        cudaInitializationDiagnostic = std::string("CUDA scene flattening failed: ") + sim::CudaSceneBuildResultName(built);
        return false;
    }
    return true;
}

void ReplaySimulationSession::Impl::ActivateCudaScene()
{
    // With no host scene the earlier transfer record stays as it is, and PrepareCudaConfiguration
    // decides from that record whether a run may start.
    if (!cuda.hostScene) {
        return;
    }
    // The upload gives back the copy held first.
    cuda.sceneTransfer = cuda.deviceScene.Upload(*cuda.hostScene);
    // Copied for success and failure alike. This method returns nothing, so a failed upload comes
    // to light when the next start checks sceneTransfer.
    cudaInitializationDiagnostic = cuda.sceneTransfer->diagnostic;
}

ReplaySimulationRunResult ReplaySimulationSession::Impl::PrepareCudaConfiguration(
    const ReplaySimulationDefinition& definition)
{
    namespace sim = vantorel::simulation;
    // The runtime is queried first, so a machine without a usable device gets CudaUnavailable,
    // while later failures give CudaInitializationFailed.
    const vantorel::CudaBackendDiagnostics runtime = sim::QueryCudaRuntimeDiagnostics();
    if (!runtime.IsReady()) {
        cudaInitializationDiagnostic = runtime.diagnostic;
        return ReplaySimulationRunResult::CudaUnavailable;
    }
    // Three conditions are needed: an upload was tried, it succeeded, and the device copy is still
    // held. The text below comes from the transfer if there was one, and otherwise says that no
    // upload took place.
    if (!cuda.sceneTransfer || !cuda.sceneTransfer->success || !cuda.deviceScene.Ready()) {
        cudaInitializationDiagnostic =
            cuda.sceneTransfer ? cuda.sceneTransfer->diagnostic : std::string("CUDA immutable scene was not uploaded");
        return ReplaySimulationRunResult::CudaInitializationFailed;
    }
    sim::CudaHostStaticConfiguration configuration;
    const sim::CudaStaticConfigurationBuildResult built = sim::BuildCudaHostStaticConfiguration(definition, &configuration);
    if (built != sim::CudaStaticConfigurationBuildResult::Success) {
        // The build result is written as its number: an enumerator of value 3 ends the text with
        // "code 3".
        cudaInitializationDiagnostic = "CUDA vehicle/environment flattening failed with code " +
                                       std::to_string(static_cast<unsigned>(built));
        return ReplaySimulationRunResult::CudaInitializationFailed;
    }
    // An unchanged configuration is not sent again.
    if (cuda.deviceConfiguration.Ready() &&
        cuda.deviceConfiguration.ConfigurationHash() == configuration.deterministicHash) {
        // The host copy is renewed while the device copy and configurationTransfer stay, so the
        // metrics still describe the upload that really happened.
        cuda.hostConfiguration = std::move(configuration);
        return ReplaySimulationRunResult::Success;
    }
    cuda.configurationTransfer = cuda.deviceConfiguration.Upload(configuration);
    if (!cuda.configurationTransfer->success) {
        cudaInitializationDiagnostic = cuda.configurationTransfer->diagnostic;
        // A failed upload must not leave a host configuration from an earlier start, which would
        // look like the one in force.
        cuda.hostConfiguration.reset();
        return ReplaySimulationRunResult::CudaInitializationFailed;
    }
    // Moved only now because Upload above still reads the local configuration.
    cuda.hostConfiguration = std::move(configuration);
    cudaInitializationDiagnostic = "CUDA immutable scene and configuration are ready";
    return ReplaySimulationRunResult::Success;
}

ReplaySimulationTimelineResult ReplaySimulationSession::RunTimelineOnCudaDevice(std::span<const ReplayControlTick> ticks,
                                                                                u32 validationSeed, u64 controlCursor)
{
#if VANTOREL_WITH_CUDA
    ReplaySimulationCudaState& cuda = impl_->cuda;
    // Each address is chosen by the readiness of its own copy, so one can be null while the other
    // is set. The run function receives them in that state.
    const ReplayCudaRunDevice device{vantorel::simulation::CudaRuntimeTimelineDeviceApi(),
                                     cuda.deviceScene.Ready() ? cuda.deviceScene.DeviceData() : nullptr,
                                     cuda.deviceConfiguration.Ready() ? cuda.deviceConfiguration.DeviceData() : nullptr};
    ReplayCudaRunReport report;
    ReplaySimulationTimelineResult result =
        RunReplayTimelineOnCudaDevice(*this, device, ticks, validationSeed, controlCursor, report);
    // Replaces the stored text even when the run had nothing to say, so a message from an earlier
    // run does not linger.
    impl_->cudaInitializationDiagnostic = std::move(report.diagnostic);
    // A run that reports no metrics leaves those of the last run that did.
    if (report.metrics) {
        cuda.timelineMetrics = report.metrics;
    }
    return result;
#else
    // A start refuses before any run reaches here.
    static_cast<void>(ticks);
    static_cast<void>(validationSeed);
    static_cast<void>(controlCursor);
    impl_->cudaInitializationDiagnostic = replay_simulation_session_cuda_detail::NotCompiled;
    ReplaySimulationTimelineResult result;
    result.result = ReplaySimulationRunResult::CudaUnavailable;
    return result;
#endif
}

std::optional<u32> ReplaySimulationSession::ApplyCudaStuntTimePenalty(u32 overtimeMs)
{
#if VANTOREL_WITH_CUDA
    ReplayCudaRunReport report;
    std::optional<u32> score =
        ApplyReplayStuntTimePenaltyOnCudaDevice(*this, vantorel::simulation::CudaRuntimeTimelineDeviceApi(), overtimeMs,
                                                report);
    // Unlike a timeline run, an empty diagnostic here keeps the text already stored.
    if (!report.diagnostic.empty()) {
        impl_->cudaInitializationDiagnostic = std::move(report.diagnostic);
    }
    return score;
#else
    static_cast<void>(overtimeMs);
    impl_->cudaInitializationDiagnostic = replay_simulation_session_cuda_detail::NotCompiled;
    return std::nullopt;
#endif
}

void ReplaySimulationSession::Impl::ResetCuda()
{
    // The module refers to the device copies, so it goes first.
    cuda.searchSpecialization.reset();
    // Assigning a fresh state also clears the attempt flag and the transfer records, so the next
    // map starts with a new chance to build the fast module.
    cuda = ReplaySimulationCudaState{};
}

bool ReplaySimulationSession::PrepareCudaSearchSpecialization(std::string* diagnostic)
{
    namespace d = replay_simulation_session_cuda_detail;
    ReplaySimulationCudaState& cuda = impl_->cuda;
#if VANTOREL_WITH_CUDA
    // This refusal comes before the attempt flag is set, so a call made too early can be repeated
    // once a start has uploaded the configuration.
    if (impl_->backend != vantorel::SimulationBackend::Cuda || !cuda.deviceScene.Ready() ||
        !cuda.deviceConfiguration.Ready()) {
        cuda.searchSpecializationDiagnostic = "CUDA map data is not ready for fast mode";
        d::Tell(diagnostic, cuda.searchSpecializationDiagnostic);
        return false;
    }
    // A module already built is reused, and the caller's text is cleared to go with the success.
    if (cuda.searchSpecialization) {
        d::Tell(diagnostic, {});
        return true;
    }
    // A build that failed is not tried again on the same state; later calls get the stored reason.
    // ResetCuda is what permits another attempt.
    if (cuda.searchSpecializationAttempted) {
        d::Tell(diagnostic, cuda.searchSpecializationDiagnostic);
        return false;
    }
    cuda.searchSpecializationAttempted = true;
    std::string text;
    // The configuration address goes before the scene address here, the reverse of the order in
    // ReplayCudaRunDevice.
    cuda.searchSpecialization = vantorel::simulation::BuildCudaSessionSpecialization(
        cuda.deviceConfiguration.DeviceData(), cuda.deviceScene.DeviceData(), text);
    // Guarantees that a failure carries some text, since later calls can repeat nothing but what
    // is stored here.
    if (!cuda.searchSpecialization && text.empty()) {
        text = "The optional fast CUDA kernel could not be built";
    }
    // Stored on success as well, so the text may hold build output even when the method returns
    // true.
    cuda.searchSpecializationDiagnostic = std::move(text);
    d::Tell(diagnostic, cuda.searchSpecializationDiagnostic);
    return cuda.searchSpecialization != nullptr;
#else
    cuda.searchSpecializationDiagnostic = d::NotCompiled;
    d::Tell(diagnostic, cuda.searchSpecializationDiagnostic);
    return false;
#endif
}

std::shared_ptr<const vantorel::simulation::CudaSessionModule> ReplaySimulationSession::CudaSearchSpecialization()
    const noexcept
{
    // The caller shares ownership of the module; the pointer is null until a build has succeeded.
    return impl_->cuda.searchSpecialization;
}

std::string ReplaySimulationSession::CudaSearchSpecializationDiagnostic() const
{
    return impl_->cuda.searchSpecializationDiagnostic;
}

std::optional<vantorel::simulation::CudaSearchExecutor> ReplaySimulationSession::CreateCudaSearchExecutor(
    vantorel::simulation::CudaSearchExecutorConfiguration configuration, u64 initialControlCursor,
    std::string* diagnostic)
{
    namespace d = replay_simulation_session_cuda_detail;
    namespace sim = vantorel::simulation;
#if VANTOREL_WITH_CUDA
    const ReplaySimulationCudaState& cuda = impl_->cuda;
    if (impl_->backend != vantorel::SimulationBackend::Cuda || !impl_->instance.runtime ||
        !cuda.deviceScene.Ready() || !cuda.deviceConfiguration.Ready()) {
        d::Tell(diagnostic, "CUDA search prerequisites are not ready");
        return std::nullopt;
    }
    // Writes the branch state into the by-value configuration, so the caller's own object is
    // untouched. The encoder fills in the diagnostic itself when it fails.
    if (!EncodeCudaSearchBranchState(initialControlCursor, &configuration.branchState, diagnostic)) {
        return std::nullopt;
    }
    // Both addresses are overwritten with this session's copies, whatever the caller had put
    // there. The executor therefore depends on those copies staying uploaded.
    configuration.deviceScene = cuda.deviceScene.DeviceData();
    configuration.deviceStaticConfiguration = cuda.deviceConfiguration.DeviceData();
    return sim::CudaSearchExecutor::Create(configuration, diagnostic);
#else
    static_cast<void>(configuration);
    static_cast<void>(initialControlCursor);
    d::Tell(diagnostic, d::NotCompiled);
    return std::nullopt;
#endif
}

bool ReplaySimulationSession::EncodeCudaSearchBranchState(u64 initialControlCursor,
                                                          vantorel::simulation::CudaCandidateState* branch,
                                                          std::string* diagnostic) const
{
    namespace d = replay_simulation_session_cuda_detail;
    namespace sim = vantorel::simulation;
    // The state is taken from a captured clone, so the encoding reads one fixed snapshot and
    // leaves the running instance alone.
    const std::shared_ptr<const ReplaySimulationInstanceClone> clone = CaptureRuntimeClone();
    if (!clone) {
        d::Tell(diagnostic, "CUDA search branch state capture failed");
        return false;
    }
    // The seed is that of the last successful incremental start, while the random state comes from
    // the clone, so that it matches the captured moment.
    if (sim::EncodeCudaCandidateState(*clone, impl_->incrementalValidationSeed, initialControlCursor, 0,
                                      clone->randomState, branch) != sim::CudaStateConversionResult::Success) {
        d::Tell(diagnostic, "CUDA search branch state conversion failed");
        return false;
    }
    return true;
}

std::optional<vantorel::simulation::CudaSceneTransferMetrics> ReplaySimulationSession::CudaSceneTransferMetricsForTesting()
    const
{
    return impl_->cuda.sceneTransfer;
}

std::optional<vantorel::simulation::CudaHostScene> ReplaySimulationSession::FlattenCudaSceneForTesting() const
{
    namespace sim = vantorel::simulation;
    const StaticSceneModelCollection& models = impl_->mapScene.Models();
    // Flattens the map anew instead of reading cuda.hostScene, and does not touch the device. A
    // map without models gives no scene.
    if (models.Models().empty()) {
        return std::nullopt;
    }
    sim::CudaHostScene scene;
    if (sim::BuildCudaHostScene(models, &scene) != sim::CudaSceneBuildResult::Success) {
        return std::nullopt;
    }
    return scene;
}

std::optional<vantorel::simulation::CudaStaticConfigurationTransferMetrics>
ReplaySimulationSession::CudaStaticConfigurationTransferMetricsForTesting() const
{
    // Describes the last upload attempt, failed ones included; a start that reused an unchanged
    // configuration adds nothing.
    return impl_->cuda.configurationTransfer;
}

std::optional<vantorel::simulation::CudaTimelineExecutionMetrics> ReplaySimulationSession::CudaTimelineMetricsForTesting()
    const
{
    return impl_->cuda.timelineMetrics;
}
