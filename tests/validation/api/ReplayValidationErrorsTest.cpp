/*
 * Checks the translation of internal failure codes into public validation errors, one group for
 * each phase: replay decoding, CUDA scope, challenge preload, simulation definition and execution.
 * Table cases fix the reason and, where they matter, the category, stage, text and process exit
 * code. Loops over raw enum values then check that legacy codes can be recovered from the reason
 * alone. Values outside the known results are cast in on purpose, to hold the mappings to a
 * defined fallback. The last tests cover the device query whose answer feeds the GPU errors.
 */
#include "validation/api/ReplayValidationErrors.h"

#include "vantorel/validation/CudaBackend.h"

#include <gtest/gtest.h>

namespace replay_validation_errors_test {

using namespace vantorel;
using detail::ReplayValidationExecutionResult;
using R = ValidationFailureReason;

const ReplayIdentity Replay{"run.Replay.Gbx"};

TEST(ReplayDecodeError, NamesTheReadersFailure)
{
    using E = DodoFormat::ReplayFileReadError;
    struct Case {
        E error;
        ValidationErrorCategory category;
        R reason;
        const char* diagnostic;
    };
    // The two allocation failures move to the Allocation category, and the ghost trajectory keeps
    // a reason of its own. The value 99 matches no reader failure and must give UnexpectedFailure
    // with a text, still in the Replay category.
    const Case cases[] = {
        {E::InvalidContainer, ValidationErrorCategory::Replay, R::ReplayInvalidContainer, "invalid replay container"},
        {E::AllocationFailed, ValidationErrorCategory::Allocation, R::AllocationFailed, "allocation failed"},
        {E::GhostTrajectoryAllocationFailed, ValidationErrorCategory::Allocation,
         R::ReplayGhostTrajectoryAllocationFailed, "ghost trajectory allocation failed"},
        {E::InvalidMap, ValidationErrorCategory::Replay, R::ReplayInvalidMap, "invalid replay map"},
        {static_cast<E>(99), ValidationErrorCategory::Replay, R::UnexpectedFailure, "unknown replay error"},
    };
    for (const Case& c : cases) {
        const ValidationError error = detail::ReplayDecodeError(c.error, Replay);
        EXPECT_EQ(error.category, c.category) << c.diagnostic;
        EXPECT_EQ(error.reason, c.reason) << c.diagnostic;
        EXPECT_EQ(error.diagnostic, c.diagnostic);
        EXPECT_EQ(error.stage, ValidationStage::ReplayDecoding);
        EXPECT_EQ(error.replay.name, Replay.name);
    }
    // Every reader failure's reason carries the reader's own number.
    for (unsigned value = 1; value <= 21; ++value) {
        // Walks the raw values 1 to 21 without a gap, so giving two reader failures one reason
        // would break the way back to the number.
        const ValidationError error = detail::ReplayDecodeError(static_cast<E>(value), Replay);
        EXPECT_EQ(ValidationLegacyParserCode(error.reason), static_cast<int>(value));
    }
}

TEST(CudaScopeError, NamesTheEnvironmentAndTheCar)
{
    detail::ReplayAssetRoute route;
    // The scope error takes its names from the route, so the route must be built successfully
    // first; ASSERT stops the test otherwise.
    ASSERT_EQ(detail::BuildReplayAssetRoute(DodoFormat::ReplayMapEnvironment::Island,
                                            DodoFormat::ReplayVehicleModel::IslandCar, EChallengePlayMode::Race,
                                            &route),
              detail::ReplayAssetRouteResult::Success);
    const ValidationError error = detail::CudaScopeError(route, Replay);
    EXPECT_EQ(error.reason, R::CudaUnsupportedSimulationScope);
    EXPECT_EQ(error.code, ValidationErrorCode::CudaUnavailable);
    // The related asset is not a file here but the environment and the car joined by a slash.
    EXPECT_EQ(error.relatedAsset, "Island/IslandCar");
}

TEST(PreloadError, ConstructionFailsAtMapConstructionAndTheRestAtPreload)
{
    using P = detail::ReplayChallengePreloadResult;
    // Preload results share a text and differ in stage: a failed construction counts as
    // MapConstruction, while a failed static scene stays at ChallengePreload.
    EXPECT_EQ(detail::PreloadError(P::ChallengeConstructionFailed, Replay).stage, ValidationStage::MapConstruction);
    EXPECT_EQ(detail::PreloadError(P::StaticSceneFailed, Replay).stage, ValidationStage::ChallengePreload);
    const ValidationError allocation = detail::PreloadError(P::AllocationFailed, Replay);
    EXPECT_EQ(allocation.category, ValidationErrorCategory::Allocation);
    // Kept out of the loop below because it is checked against a fixed legacy cause of 2, the same
    // number the definition errors expect for a failed allocation.
    EXPECT_EQ(ValidationLegacyCauseCode(allocation.reason), 2);
    for (const P result : {P::InvalidRequest, P::WaterDefinitionFailed, P::SceneDefinitionFailed,
                           P::ChallengeConstructionFailed, P::StaticSceneFailed}) {
        const ValidationError error = detail::PreloadError(result, Replay);
        EXPECT_EQ(ValidationLegacyCauseCode(error.reason), static_cast<int>(result));
        EXPECT_EQ(error.diagnostic, "replay challenge preload failed");
        // Exit code 24 is shared by these five results, so a caller needs the reason or the legacy
        // cause to tell them apart.
        EXPECT_EQ(ValidationErrorExitCode(error), 24);
    }
}

TEST(DefinitionError, EachBuildResultHasItsReasonAndExitCode)
{
    using D = ReplaySimulationDefinitionBuildResult;
    struct Case {
        D result;
        R reason;
        int exitCode;
    };
    // Each invalid part of the definition has its own exit code. A failed allocation, a Success
    // passed in as an error and the unlisted value 3 end with 5. Success keeps the reason None,
    // while the value 3 becomes UnexpectedFailure.
    const Case cases[] = {
        {D::MissingVehicleDefinition, R::SimulationMissingVehicleDefinition, 2},
        {D::InvalidVehiclePhysics, R::SimulationInvalidVehiclePhysics, 6},
        {D::InvalidInitialParameters, R::SimulationInvalidInitialParameters, 27},
        {D::InvalidEnvironment, R::SimulationInvalidEnvironment, 47},
        {D::InvalidMaterials, R::SimulationInvalidMaterials, 67},
        {D::AllocationFailure, R::AllocationFailed, 5},
        {D::Success, R::None, 5},
        {static_cast<D>(3), R::UnexpectedFailure, 5},
    };
    for (const Case& c : cases) {
        const ValidationError error = detail::DefinitionError(c.result, Replay);
        EXPECT_EQ(error.reason, c.reason) << static_cast<int>(c.result);
        EXPECT_EQ(error.stage, ValidationStage::SimulationStartup);
        EXPECT_EQ(error.diagnostic, "simulation definition build failed");
        EXPECT_EQ(ValidationErrorExitCode(error), c.exitCode) << static_cast<int>(c.result);
        // The legacy cause is the build's own number.
        if (c.reason != R::None && c.reason != R::UnexpectedFailure) {
            // Success and the unlisted value are skipped because their reasons stand for no build
            // failure. AllocationFailure uses the shared AllocationFailed reason, whose legacy
            // cause is 2 whatever the build's own number is.
            EXPECT_EQ(ValidationLegacyCauseCode(error.reason),
                      c.result == D::AllocationFailure ? 2 : static_cast<int>(c.result));
        }
    }
}

TEST(ExecutionError, MapsEachResultToItsReasonStageAndExitCode)
{
    using E = ReplayValidationExecutionResult;
    // Default diagnostics suffice for this table, since it leaves out the results that take their
    // reason or text from the device.
    const CudaBackendDiagnostics noGpu;
    struct Case {
        E result;
        ValidationErrorCode code;
        ValidationStage stage;
        R reason;
        int exitCode;
    };
    // The two allocation failures part ways: the control tick one has the code AllocationFailed
    // and exits with 5, while the observation one counts as ObservationFailed at the Observation
    // stage and exits with 3. Success and the unlisted value 40 fall back to SimulationFailed at
    // SimulationStep with exit code 3.
    const Case cases[] = {
        {E::MissingInput, ValidationErrorCode::SimulationFailed, ValidationStage::SimulationStep,
         R::SimulationMissingInput, 2},
        {E::ControlTickAllocationFailed, ValidationErrorCode::AllocationFailed, ValidationStage::SimulationStep,
         R::SimulationControlTickAllocationFailed, 5},
        {E::InvalidControlPlan, ValidationErrorCode::SimulationFailed, ValidationStage::SimulationStep,
         R::SimulationInvalidControlPlan, 7},
        {E::MapStartUnavailable, ValidationErrorCode::SimulationFailed, ValidationStage::SimulationStartup,
         R::SimulationMapStartUnavailable, 9},
        {E::ObservationAllocationFailed, ValidationErrorCode::ObservationFailed, ValidationStage::Observation,
         R::ObservationAllocationFailed, 3},
        {E::DeterministicExecutionUnavailable, ValidationErrorCode::DeterministicExecutionUnavailable,
         ValidationStage::SimulationStartup, R::DeterministicExecutionUnavailable, 5},
        {E::CudaExecutionFailed, ValidationErrorCode::CudaExecutionFailed, ValidationStage::SimulationStep,
         R::CudaExecutionFailed, 71},
        {E::Success, ValidationErrorCode::SimulationFailed, ValidationStage::SimulationStep, R::None, 3},
        {static_cast<E>(40), ValidationErrorCode::SimulationFailed, ValidationStage::SimulationStep,
         R::UnexpectedFailure, 3},
    };
    for (const Case& c : cases) {
        const ValidationError error = detail::ExecutionError(c.result, Replay, noGpu);
        const int result = static_cast<int>(c.result);
        EXPECT_EQ(error.code, c.code) << result;
        EXPECT_EQ(error.stage, c.stage) << result;
        EXPECT_EQ(error.reason, c.reason) << result;
        EXPECT_EQ(ValidationErrorExitCode(error), c.exitCode) << result;
    }
    for (unsigned value = 1; value <= 15; ++value) {
        // Unlike the definition errors, allocation failures get no exception here: each value from
        // 1 to 15 must come back as its own legacy cause.
        const ValidationError error = detail::ExecutionError(static_cast<E>(value), Replay, noGpu);
        EXPECT_EQ(ValidationLegacyCauseCode(error.reason), static_cast<int>(value)) << value;
    }
}

TEST(ExecutionError, AnUnavailableGpuTakesTheDeviceQuerysReasonAndText)
{
    struct Case {
        CudaBackendStatus status;
        R reason;
    };
    // The execution result is the same in each case, so the reason depends on the device status
    // alone. Ready contradicts an unavailable GPU and the value 9 is not a listed status; both
    // fall back to CudaInitializationFailed.
    const Case cases[] = {
        {CudaBackendStatus::NotCompiled, R::CudaNotCompiled},
        {CudaBackendStatus::RuntimeUnavailable, R::CudaRuntimeUnavailable},
        {CudaBackendStatus::NoDevice, R::CudaDeviceUnavailable},
        {CudaBackendStatus::UnsupportedDevice, R::CudaDeviceUnsupported},
        {CudaBackendStatus::InitializationFailed, R::CudaInitializationFailed},
        {CudaBackendStatus::Ready, R::CudaInitializationFailed},
        {static_cast<CudaBackendStatus>(9), R::CudaInitializationFailed},
    };
    for (const Case& c : cases) {
        CudaBackendDiagnostics diagnostics;
        // Only the status is set, so the error has no device text to use and must show the generic
        // one. The exit code stays 69 whatever the status.
        diagnostics.status = c.status;
        const ValidationError error =
            detail::ExecutionError(ReplayValidationExecutionResult::CudaUnavailable, Replay, diagnostics);
        EXPECT_EQ(error.reason, c.reason) << static_cast<int>(c.status);
        EXPECT_EQ(error.diagnostic, "CUDA backend unavailable");
        EXPECT_EQ(ValidationErrorExitCode(error), 69);
    }
    CudaBackendDiagnostics described;
    // With a text present, the error must repeat it word for word, also for
    // CudaInitializationFailed.
    described.diagnostic = "CUDA backend support was not compiled into this build";
    EXPECT_EQ(detail::ExecutionError(ReplayValidationExecutionResult::CudaInitializationFailed, Replay, described)
                  .diagnostic,
              described.diagnostic);
    // Only the GPU results take the device's text.
    EXPECT_EQ(detail::ExecutionError(ReplayValidationExecutionResult::MissingInput, Replay, described).diagnostic,
              "replay simulation failed");
}

TEST(CudaBackendDiagnostics, ABuildAnswersWithoutThrowingAndNeverReadyWithoutADevice)
{
    const CudaBackendDiagnostics diagnostics = QueryCudaBackendDiagnostics();
    EXPECT_FALSE(diagnostics.diagnostic.empty());
#if VANTOREL_WITH_CUDA
    // With CUDA compiled in, the status depends on the machine running the test, so only
    // NotCompiled can be ruled out.
    EXPECT_NE(diagnostics.status, CudaBackendStatus::NotCompiled);
#else
    EXPECT_EQ(diagnostics.status, CudaBackendStatus::NotCompiled);
    EXPECT_FALSE(diagnostics.IsReady());
    // Without a device the index is -1, because 0 would be a valid CUDA device index; counts,
    // versions and sizes stay at 0.
    EXPECT_EQ(diagnostics.deviceIndex, -1);
    EXPECT_EQ(diagnostics.runtimeVersion, 0);
    EXPECT_EQ(diagnostics.deviceCount, 0);
    EXPECT_EQ(diagnostics.globalMemoryBytes, 0u);
    EXPECT_TRUE(diagnostics.deviceName.empty());
    EXPECT_EQ(diagnostics.diagnostic, "CUDA backend support was not compiled into this build");
#endif
}

TEST(CudaBackendDiagnostics, OnlyReadyIsReady)
{
    for (unsigned value = 0; value <= 6; ++value) {
        CudaBackendDiagnostics diagnostics;
        diagnostics.status = static_cast<CudaBackendStatus>(value);
        // Ties Ready to the raw value 5, so renumbering the statuses breaks this test, as does
        // accepting a neighbouring value as ready.
        EXPECT_EQ(diagnostics.IsReady(), value == 5) << value;
    }
}

}  // namespace replay_validation_errors_test
