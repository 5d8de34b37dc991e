#pragma once

#include "vantorel/result/DiscriminatedResult.h"

#include <cstdint>
#include <string>

// The error record of the library's public operations, with its four
// classifying enumerations. The numeric values are part of the interface:
// they are stored in fixed-width fields, and the failure reasons are grouped
// by hundreds.
namespace vantorel {

// What kind of thing went wrong.
enum class ValidationErrorCategory : std::uint16_t {
    InvalidInput = 1,
    Allocation = 2,
    Asset = 3,
    Replay = 4,
    Simulation = 5,
    Observation = 6,
    Serialization = 7,
    Internal = 8,
};

// The public code; it decides the process exit code.
enum class ValidationErrorCode : std::uint16_t {
    None = 0,
    InvalidArgument = 1,
    AllocationFailed = 2,
    AssetSourceUnavailable = 3,
    AssetLoadingFailed = 4,
    ReplayDecodingFailed = 5,
    ChallengePreloadFailed = 6,
    SimulationDefinitionFailed = 7,
    SimulationFailed = 8,
    ObservationFailed = 9,
    EvaluationFailed = 10,
    DeterministicExecutionUnavailable = 11,
    SerializationFailed = 12,
    UnexpectedFailure = 13,
    CudaUnavailable = 14,
    CudaInitializationFailed = 15,
    CudaExecutionFailed = 16,
};

// Where in the pipeline the failure happened.
enum class ValidationStage : std::uint16_t {
    ContextCreation = 1,
    AssetLoading = 2,
    ReplayDecoding = 3,
    ChallengePreload = 4,
    MapConstruction = 5,
    SimulationStartup = 6,
    SimulationStep = 7,
    Observation = 8,
    ValidationEvaluation = 9,
    Serialization = 10,
};

enum class ValidationFailureReason : std::uint16_t {
    None = 0,
    InvalidAssetProvider = 100,
    InvalidAssetIdentifier = 101,
    InvalidAssetSource = 102,
    InvalidValidationContext = 103,
    InvalidValidationRequest = 104,
    EmptyInstalledPackDirectory = 105,
    EmptyReplayPath = 106,
    AllocationFailed = 200,
    AssetProviderFailed = 300,
    RequiredAssetMissing = 301,
    VudirizPackMissing = 302,
    PacklistMissing = 303,
    VudirizPackInvalid = 304,
    DefaultVehicleUnavailable = 305,
    AssetRepositoryUnavailable = 306,
    AssetPathEscapesRoot = 307,
    InstalledPackMissing = 308,
    InstalledPackInvalid = 309,
    UnsupportedMapEnvironmentIdentifier = 310,
    UnsupportedVehicleIdentifier = 311,
    UnsupportedPlayMode = 312,
    ReplayFileOpenFailed = 400,
    ReplayFileLengthInvalid = 401,
    ReplayFileReadFailed = 402,
    ReplayInvalidRequest = 410,
    ReplayInvalidContainer = 411,
    ReplayRootBodyDecompressionFailed = 412,
    ReplayMissingGhostBuffer = 413,
    ReplayMissingInputStream = 414,
    ReplayTooManyInputActions = 415,
    ReplayInvalidGhostMetadata = 416,
    ReplayInvalidInputHeader = 417,
    ReplayInvalidInputActions = 418,
    ReplayInvalidInputEventHeader = 419,
    ReplayInvalidInputEvents = 420,
    ReplayInvalidInputTimeline = 421,
    ReplayMissingGhostState = 422,
    ReplayGhostStateDecompressionFailed = 423,
    ReplayInvalidGhostState = 424,
    ReplayGhostTrajectoryAllocationFailed = 425,
    ReplayMissingEmbeddedChallenge = 426,
    ReplayInvalidEmbeddedChallenge = 427,
    ReplayInvalidMap = 428,
    ChallengeInvalidRequest = 500,
    ChallengeWaterDefinitionFailed = 501,
    ChallengeSceneDefinitionFailed = 502,
    ChallengeConstructionFailed = 503,
    ChallengeStaticSceneFailed = 504,
    SimulationMissingVehicleDefinition = 600,
    SimulationInvalidVehiclePhysics = 601,
    SimulationInvalidInitialParameters = 602,
    SimulationInvalidEnvironment = 603,
    SimulationInvalidMaterials = 604,
    SimulationMissingInput = 700,
    SimulationInvalidPlan = 701,
    SimulationControlPlanInvalidRequest = 702,
    SimulationControlTargetAllocationFailed = 703,
    SimulationControlTargetTimeOutOfRange = 704,
    SimulationControlTargetNonFinite = 705,
    SimulationControlTickReservationFailed = 706,
    SimulationControlTickAllocationFailed = 707,
    SimulationControlTargetMissing = 708,
    SimulationControlOutputMissing = 709,
    SimulationInvalidControlPlan = 710,
    SimulationPhysicsInputInvalid = 711,
    SimulationMapStartUnavailable = 712,
    ObservationAllocationFailed = 713,
    DeterministicExecutionUnavailable = 714,
    DeterministicStateRestoreFailed = 715,
    CudaNotCompiled = 716,
    CudaRuntimeUnavailable = 717,
    CudaDeviceUnavailable = 718,
    CudaDeviceUnsupported = 719,
    CudaInitializationFailed = 720,
    CudaExecutionFailed = 721,
    CudaUnsupportedSimulationScope = 722,
    SerializationFailed = 900,
    UnexpectedFailure = 1000,
};

// The replay or scenario being processed; empty where none is involved.
struct ReplayIdentity {
    std::string name;
};

struct ValidationError {
    ValidationErrorCategory category = ValidationErrorCategory::Internal;
    ValidationErrorCode code = ValidationErrorCode::UnexpectedFailure;
    ValidationStage stage = ValidationStage::ContextCreation;
    ValidationFailureReason reason = ValidationFailureReason::UnexpectedFailure;
    ReplayIdentity replay;
    // The asset, pack file, map or vehicle the failure concerns, if any.
    std::string relatedAsset;
    // Lower case English, without a final period.
    std::string diagnostic;
};

// What every public validation function returns.
template <typename T>
using Result = DiscriminatedResult<T, ValidationError>;

// Snake-case names of the enumerators; a value outside its enumeration is
// named "internal", "unexpected_failure", "context_creation" and
// "unexpected_failure" respectively.
const char* ValidationErrorCategoryName(ValidationErrorCategory category) noexcept;
const char* ValidationErrorCodeName(ValidationErrorCode code) noexcept;
const char* ValidationStageName(ValidationStage stage) noexcept;
const char* ValidationFailureReasonName(ValidationFailureReason reason) noexcept;

// The replay reader's own error number of a replay-decoding reason, else -1.
int ValidationLegacyParserCode(ValidationFailureReason reason) noexcept;
// No reason has one: always -1.
int ValidationLegacySimulationCode(ValidationFailureReason reason) noexcept;
// The number of the internal result a challenge, definition or simulation
// reason translates, else -1. Not unique.
int ValidationLegacyCauseCode(ValidationFailureReason reason) noexcept;

// The process exit code for the error.
int ValidationErrorExitCode(const ValidationError& error) noexcept;

}  // namespace vantorel
