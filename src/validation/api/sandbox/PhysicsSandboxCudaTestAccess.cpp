/*
 * Turns a loaded sandbox into the records a GPU search starts from, without running a search. One
 * path captures the runtime state as a clone and encodes it as a single candidate state. The other
 * prepares a search session's configuration and conversion facts, encodes the branch state at the
 * cursor into that configuration, then packs the scene and static configuration into byte blocks.
 * Both need a loaded session, and a failure at any step drops whatever was built so far.
 */
#include "validation/api/sandbox/PhysicsSandboxCudaTestAccess.h"

#include "engine/core/errors/NeverThrowing.h"
#include "simulation/gpu_layouts/CudaPackedScene.h"
#include "simulation/gpu_layouts/CudaPackedStaticConfiguration.h"
#include "simulation/runtime/gpu/BuildCudaHostStaticConfiguration.h"
#include "simulation/runtime/gpu/CudaCandidateStateConversion.h"
#include "validation/api/sandbox/CudaSearchSessionParts.h"
#include "validation/api/sandbox/PhysicsSandboxImpl.h"
#include "validation/api/sandbox/SandboxCudaComparison.h"

#include <string>
#include <utility>

namespace vantorel::experimental::cuda_test {

namespace physics_sandbox_cuda_test_access_detail {

using Code = PhysicsSandboxErrorCode;
using Parts = PhysicsSandboxResult<PhysicsSandboxCudaSearchParts>;
namespace sim = vantorel::simulation;

Parts Refuse(Code code, const std::string& diagnostic)
{
    return Parts::Failure(CudaSearchSessionError(code, diagnostic));
}

// The blocks the session's uploads hold on the device.
std::optional<std::string> PackBlocks(const PhysicsSandbox::Impl& sandbox, PhysicsSandboxCudaSearchParts& parts)
{
    const std::optional<sim::CudaHostScene> scene = sandbox.session->FlattenCudaSceneForTesting();
    // The scene is tested before it is dereferenced for packing, so a session that yields none
    // ends here with the same text as a failed pack.
    if (!scene || !sim::PackCudaScene(*scene, &parts.packedScene)) {
        return "CUDA scene flattening failed";
    }
    sim::CudaHostStaticConfiguration configuration;
    // Packing is reached only when the build reports Success, so a half-filled configuration is
    // never packed. A failure here leaves packedScene already filled, which does no harm because
    // the caller then discards the parts.
    if (sim::BuildCudaHostStaticConfiguration(sandbox.definition, &configuration) !=
            sim::CudaStaticConfigurationBuildResult::Success ||
        !sim::PackCudaStaticConfiguration(configuration, &parts.packedStaticConfiguration)) {
        return "CUDA vehicle/environment flattening failed";
    }
    // An empty result means success; a value is the failure text.
    return std::nullopt;
}

}  // namespace physics_sandbox_cuda_test_access_detail

std::optional<simulation::CudaCandidateState> PhysicsSandboxCudaTestAccess::CaptureCandidateState(
    const PhysicsSandbox& sandbox) noexcept
{
    namespace d = physics_sandbox_cuda_test_access_detail;
    const PhysicsSandbox::Impl* impl = PhysicsSandboxAccess::Get(sandbox);
    // This check also covers the later uses of impl, which is dereferenced without a further null
    // test.
    if (LoadedCudaTestSession(impl) == nullptr) {
        return std::nullopt;
    }
    return NeverThrowing([&]() -> std::optional<simulation::CudaCandidateState> {
        const std::shared_ptr<const ReplaySimulationInstanceClone> clone = impl->session->CaptureRuntimeClone();
        if (!clone) {
            return std::nullopt;
        }
        // The state is constructed inside the optional so that the encoder writes straight into
        // the object that is returned.
        std::optional<simulation::CudaCandidateState> state(std::in_place);
        // The random state is taken from the clone rather than the live session, so it belongs to
        // the same captured moment as the rest of the state.
        if (d::sim::EncodeCudaCandidateState(*clone, impl->inputMetadata.validationSeed, impl->cursor, 0,
                                             clone->randomState, &*state) != d::sim::CudaStateConversionResult::Success) {
            return std::nullopt;
        }
        return state;
    });
}

PhysicsSandboxResult<PhysicsSandboxCudaSearchParts> PhysicsSandboxCudaTestAccess::SearchSessionParts(
    PhysicsSandbox& sandbox, const PhysicsSandboxCudaSearchConfiguration& configuration) noexcept
{
    namespace d = physics_sandbox_cuda_test_access_detail;
    return detail::GuardSandbox<d::Parts>(
        [&]() -> d::Parts {
            PhysicsSandbox::Impl* impl = PhysicsSandboxAccess::Get(sandbox);
            // Refused before any preparation: a batch size of 0 or an empty modifier list is
            // InvalidRequest, while failures after preparation are SimulationFailed.
            if (LoadedCudaTestSession(impl) == nullptr || configuration.maximumBatchSize == 0 ||
                configuration.modifiers.empty()) {
                return d::Refuse(d::Code::InvalidRequest, "invalid CUDA search session request");
            }
            PhysicsSandboxResult<CudaSearchSessionParts> prepared = PrepareCudaSearchSessionParts(*impl, configuration);
            if (!prepared) {
                return d::Parts::Failure(std::move(prepared).Error());
            }
            PhysicsSandboxCudaSearchParts parts;
            // The configuration must be moved into parts first, because the branch state below is
            // written through parts.configuration.
            parts.configuration = std::move(prepared.Value().configuration);
            parts.session = std::move(prepared.Value().session);
            std::string diagnostic;
            if (!impl->session->EncodeCudaSearchBranchState(impl->cursor, &parts.configuration->branchState,
                                                            &diagnostic)) {
                return d::Refuse(d::Code::SimulationFailed, diagnostic);
            }
            // The blocks come after the branch state, so when both would fail the caller sees the
            // branch diagnostic.
            if (const std::optional<std::string> failure = d::PackBlocks(*impl, parts)) {
                return d::Refuse(d::Code::SimulationFailed, *failure);
            }
            return d::Parts::Success(std::move(parts));
        },
        "CUDA search session allocation failed", "unexpected CUDA search session creation failure");
}

}  // namespace vantorel::experimental::cuda_test
