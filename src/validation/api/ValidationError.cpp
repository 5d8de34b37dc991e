/*
 * Turns validation enums into text and numbers: names for errors, stages, reasons, map
 * environments, vehicles and play modes, legacy codes for a failure reason, and an exit code for a
 * whole error. The mappings are constexpr tables of pairs, searched from the front by NameOf and
 * CodeOf, which answer a value without a row with a fallback name or -1. The exit code is chosen
 * by error code first, and a few codes then look at the stage or the reason. Nothing here
 * allocates or changes state, and the names are string literals, so callers may keep the pointers
 * and must not free them.
 */
#include "vantorel/validation/ValidationError.h"

#include "vantorel/validation/ValidationTypes.h"

#include <cstddef>

namespace vantorel {

namespace validation_error_detail {

// One row of a name table. The name points at a string literal, which lives as long as the
// program, so a pointer handed out of the table does not dangle.
template <typename Enum>
struct Named {
    Enum value;
    const char* name;
};

// Finds the name by a linear search that stops at the first matching row, so a second row for the
// same value would not be reached. Count is deduced from the array, which lets a table grow
// without a size to update. The table and the value must agree on Enum, so searching a table with
// a value of another enum does not compile.
template <typename Enum, std::size_t Count>
const char* NameOf(const Named<Enum> (&table)[Count], Enum value, const char* fallback)
{
    // Rows are compared by value and not used as an index, so their order need not follow the
    // enum's.
    for (const Named<Enum>& entry : table) {
        if (entry.value == value) {
            return entry.name;
        }
    }
    // An enumerator added without a row, or a number cast to the enum, ends here. The result is
    // not null as long as the caller's fallback is not.
    return fallback;
}

constexpr Named<ValidationErrorCategory> CategoryNames[] = {
    {ValidationErrorCategory::InvalidInput, "invalid_input"},
    {ValidationErrorCategory::Allocation, "allocation"},
    {ValidationErrorCategory::Asset, "asset"},
    {ValidationErrorCategory::Replay, "replay"},
    {ValidationErrorCategory::Simulation, "simulation"},
    {ValidationErrorCategory::Observation, "observation"},
    {ValidationErrorCategory::Serialization, "serialization"},
    {ValidationErrorCategory::Internal, "internal"},
};

// A new error code needs a row here and a case in ValidationErrorExitCode; without them it reads
// as unexpected_failure and exits with 70.
constexpr Named<ValidationErrorCode> CodeNames[] = {
    {ValidationErrorCode::None, "none"},
    {ValidationErrorCode::InvalidArgument, "invalid_argument"},
    {ValidationErrorCode::AllocationFailed, "allocation_failed"},
    {ValidationErrorCode::AssetSourceUnavailable, "asset_source_unavailable"},
    {ValidationErrorCode::AssetLoadingFailed, "asset_loading_failed"},
    {ValidationErrorCode::ReplayDecodingFailed, "replay_decoding_failed"},
    {ValidationErrorCode::ChallengePreloadFailed, "challenge_preload_failed"},
    {ValidationErrorCode::SimulationDefinitionFailed, "simulation_definition_failed"},
    {ValidationErrorCode::SimulationFailed, "simulation_failed"},
    {ValidationErrorCode::ObservationFailed, "observation_failed"},
    {ValidationErrorCode::EvaluationFailed, "evaluation_failed"},
    {ValidationErrorCode::DeterministicExecutionUnavailable, "deterministic_execution_unavailable"},
    {ValidationErrorCode::SerializationFailed, "serialization_failed"},
    {ValidationErrorCode::UnexpectedFailure, "unexpected_failure"},
    {ValidationErrorCode::CudaUnavailable, "cuda_unavailable"},
    {ValidationErrorCode::CudaInitializationFailed, "cuda_initialization_failed"},
    {ValidationErrorCode::CudaExecutionFailed, "cuda_execution_failed"},
};

// No row stands for an unknown stage. The lookup falls back to context_creation, so a stage left
// out of this table would read like a failure to create the context.
constexpr Named<ValidationStage> StageNames[] = {
    {ValidationStage::ContextCreation, "context_creation"},
    {ValidationStage::AssetLoading, "asset_loading"},
    {ValidationStage::ReplayDecoding, "replay_decoding"},
    {ValidationStage::ChallengePreload, "challenge_preload"},
    {ValidationStage::MapConstruction, "map_construction"},
    {ValidationStage::SimulationStartup, "simulation_startup"},
    {ValidationStage::SimulationStep, "simulation_step"},
    {ValidationStage::Observation, "observation"},
    {ValidationStage::ValidationEvaluation, "validation_evaluation"},
    {ValidationStage::Serialization, "serialization"},
};

// Some texts, such as allocation_failed and cuda_execution_failed, also occur among the codes, so
// the text alone does not tell which enum it came from. A new reason may also need a row in the
// numbered tables below, where its absence gives -1 or a default exit code.
constexpr Named<ValidationFailureReason> ReasonNames[] = {
    {ValidationFailureReason::None, "none"},
    {ValidationFailureReason::InvalidAssetProvider, "invalid_asset_provider"},
    {ValidationFailureReason::InvalidAssetIdentifier, "invalid_asset_identifier"},
    {ValidationFailureReason::InvalidAssetSource, "invalid_asset_source"},
    {ValidationFailureReason::InvalidValidationContext, "invalid_validation_context"},
    {ValidationFailureReason::InvalidValidationRequest, "invalid_validation_request"},
    {ValidationFailureReason::EmptyInstalledPackDirectory, "empty_installed_pack_directory"},
    {ValidationFailureReason::EmptyReplayPath, "empty_replay_path"},
    {ValidationFailureReason::AllocationFailed, "allocation_failed"},
    {ValidationFailureReason::AssetProviderFailed, "asset_provider_failed"},
    {ValidationFailureReason::RequiredAssetMissing, "required_asset_missing"},
    {ValidationFailureReason::VudirizPackMissing, "vudiriz_pack_missing"},
    {ValidationFailureReason::PacklistMissing, "packlist_missing"},
    {ValidationFailureReason::VudirizPackInvalid, "vudiriz_pack_invalid"},
    {ValidationFailureReason::DefaultVehicleUnavailable, "default_vehicle_unavailable"},
    {ValidationFailureReason::AssetRepositoryUnavailable, "asset_repository_unavailable"},
    {ValidationFailureReason::AssetPathEscapesRoot, "asset_path_escapes_root"},
    {ValidationFailureReason::InstalledPackMissing, "installed_pack_missing"},
    {ValidationFailureReason::InstalledPackInvalid, "installed_pack_invalid"},
    {ValidationFailureReason::UnsupportedMapEnvironmentIdentifier, "unsupported_map_environment_identifier"},
    {ValidationFailureReason::UnsupportedVehicleIdentifier, "unsupported_vehicle_identifier"},
    {ValidationFailureReason::UnsupportedPlayMode, "unsupported_play_mode"},
    {ValidationFailureReason::ReplayFileOpenFailed, "replay_file_open_failed"},
    {ValidationFailureReason::ReplayFileLengthInvalid, "replay_file_length_invalid"},
    {ValidationFailureReason::ReplayFileReadFailed, "replay_file_read_failed"},
    {ValidationFailureReason::ReplayInvalidRequest, "replay_invalid_request"},
    {ValidationFailureReason::ReplayInvalidContainer, "replay_invalid_container"},
    {ValidationFailureReason::ReplayRootBodyDecompressionFailed, "replay_root_body_decompression_failed"},
    {ValidationFailureReason::ReplayMissingGhostBuffer, "replay_missing_ghost_buffer"},
    {ValidationFailureReason::ReplayMissingInputStream, "replay_missing_input_stream"},
    {ValidationFailureReason::ReplayTooManyInputActions, "replay_too_many_input_actions"},
    {ValidationFailureReason::ReplayInvalidGhostMetadata, "replay_invalid_ghost_metadata"},
    {ValidationFailureReason::ReplayInvalidInputHeader, "replay_invalid_input_header"},
    {ValidationFailureReason::ReplayInvalidInputActions, "replay_invalid_input_actions"},
    {ValidationFailureReason::ReplayInvalidInputEventHeader, "replay_invalid_input_event_header"},
    {ValidationFailureReason::ReplayInvalidInputEvents, "replay_invalid_input_events"},
    {ValidationFailureReason::ReplayInvalidInputTimeline, "replay_invalid_input_timeline"},
    {ValidationFailureReason::ReplayMissingGhostState, "replay_missing_ghost_state"},
    {ValidationFailureReason::ReplayGhostStateDecompressionFailed, "replay_ghost_state_decompression_failed"},
    {ValidationFailureReason::ReplayInvalidGhostState, "replay_invalid_ghost_state"},
    {ValidationFailureReason::ReplayGhostTrajectoryAllocationFailed, "replay_ghost_trajectory_allocation_failed"},
    {ValidationFailureReason::ReplayMissingEmbeddedChallenge, "replay_missing_embedded_challenge"},
    {ValidationFailureReason::ReplayInvalidEmbeddedChallenge, "replay_invalid_embedded_challenge"},
    {ValidationFailureReason::ReplayInvalidMap, "replay_invalid_map"},
    {ValidationFailureReason::ChallengeInvalidRequest, "challenge_invalid_request"},
    {ValidationFailureReason::ChallengeWaterDefinitionFailed, "challenge_water_definition_failed"},
    {ValidationFailureReason::ChallengeSceneDefinitionFailed, "challenge_scene_definition_failed"},
    {ValidationFailureReason::ChallengeConstructionFailed, "challenge_construction_failed"},
    {ValidationFailureReason::ChallengeStaticSceneFailed, "challenge_static_scene_failed"},
    {ValidationFailureReason::SimulationMissingVehicleDefinition, "simulation_missing_vehicle_definition"},
    {ValidationFailureReason::SimulationInvalidVehiclePhysics, "simulation_invalid_vehicle_physics"},
    {ValidationFailureReason::SimulationInvalidInitialParameters, "simulation_invalid_initial_parameters"},
    {ValidationFailureReason::SimulationInvalidEnvironment, "simulation_invalid_environment"},
    {ValidationFailureReason::SimulationInvalidMaterials, "simulation_invalid_materials"},
    {ValidationFailureReason::SimulationMissingInput, "simulation_missing_input"},
    {ValidationFailureReason::SimulationInvalidPlan, "simulation_invalid_plan"},
    {ValidationFailureReason::SimulationControlPlanInvalidRequest, "simulation_control_plan_invalid_request"},
    {ValidationFailureReason::SimulationControlTargetAllocationFailed, "simulation_control_target_allocation_failed"},
    {ValidationFailureReason::SimulationControlTargetTimeOutOfRange, "simulation_control_target_time_out_of_range"},
    {ValidationFailureReason::SimulationControlTargetNonFinite, "simulation_control_target_non_finite"},
    {ValidationFailureReason::SimulationControlTickReservationFailed, "simulation_control_tick_reservation_failed"},
    {ValidationFailureReason::SimulationControlTickAllocationFailed, "simulation_control_tick_allocation_failed"},
    {ValidationFailureReason::SimulationControlTargetMissing, "simulation_control_target_missing"},
    {ValidationFailureReason::SimulationControlOutputMissing, "simulation_control_output_missing"},
    {ValidationFailureReason::SimulationInvalidControlPlan, "simulation_invalid_control_plan"},
    {ValidationFailureReason::SimulationPhysicsInputInvalid, "simulation_physics_input_invalid"},
    {ValidationFailureReason::SimulationMapStartUnavailable, "simulation_map_start_unavailable"},
    {ValidationFailureReason::ObservationAllocationFailed, "observation_allocation_failed"},
    {ValidationFailureReason::DeterministicExecutionUnavailable, "deterministic_execution_unavailable"},
    {ValidationFailureReason::DeterministicStateRestoreFailed, "deterministic_state_restore_failed"},
    {ValidationFailureReason::CudaNotCompiled, "cuda_not_compiled"},
    {ValidationFailureReason::CudaRuntimeUnavailable, "cuda_runtime_unavailable"},
    {ValidationFailureReason::CudaDeviceUnavailable, "cuda_device_unavailable"},
    {ValidationFailureReason::CudaDeviceUnsupported, "cuda_device_unsupported"},
    {ValidationFailureReason::CudaInitializationFailed, "cuda_initialization_failed"},
    {ValidationFailureReason::CudaExecutionFailed, "cuda_execution_failed"},
    {ValidationFailureReason::CudaUnsupportedSimulationScope, "cuda_unsupported_simulation_scope"},
    {ValidationFailureReason::SerializationFailed, "serialization_failed"},
    {ValidationFailureReason::UnexpectedFailure, "unexpected_failure"},
};

}  // namespace validation_error_detail

namespace validation_error_detail {

// These names keep the enumerators' capital letters, unlike the snake_case error texts. Unknown
// has its own row with the same text as the fallback, so an unlisted value cannot be told from
// Unknown.
constexpr Named<MapEnvironment> EnvironmentNames[] = {
    {MapEnvironment::Unknown, "Unknown"}, {MapEnvironment::Alpine, "Alpine"}, {MapEnvironment::Speed, "Speed"},
    {MapEnvironment::Rally, "Rally"},     {MapEnvironment::Island, "Island"}, {MapEnvironment::Coast, "Coast"},
    {MapEnvironment::Bay, "Bay"},         {MapEnvironment::Vudiriz, "Vudiriz"},
};

// Vehicle names cannot be derived from environment names by adding Car: there is a SnowCar here
// but no Snow among the environments.
constexpr Named<VehicleModel> VehicleNames[] = {
    {VehicleModel::Unknown, "Unknown"},     {VehicleModel::SnowCar, "SnowCar"},
    {VehicleModel::DesertCar, "DesertCar"}, {VehicleModel::RallyCar, "RallyCar"},
    {VehicleModel::IslandCar, "IslandCar"}, {VehicleModel::CoastCar, "CoastCar"},
    {VehicleModel::BayCar, "BayCar"},       {VehicleModel::VudirizCar, "VudirizCar"},
};

// No row stands for an unknown mode, yet PlayModeName can still return Unknown, through its
// fallback.
constexpr Named<PlayMode> PlayModeNames[] = {
    {PlayMode::Race, "Race"},   {PlayMode::Platform, "Platform"}, {PlayMode::Puzzle, "Puzzle"},
    {PlayMode::Crazy, "Crazy"}, {PlayMode::Shortcut, "Shortcut"}, {PlayMode::Stunts, "Stunts"},
};

// One row from a reason to a number. A reason may appear in several tables with different numbers:
// SimulationMissingInput is 1 as a cause code and 2 as an exit code.
struct NumberedReason {
    ValidationFailureReason reason;
    // Must not be negative, because CodeOf returns -1 for a missing row and ByReason takes any
    // negative number as missing.
    int code;
};

// Looks up a number the way NameOf looks up a name, but without a fallback parameter, so each
// caller decides what absence means. The legacy lookups pass the -1 on, while the exit code
// replaces it through ByReason.
template <std::size_t Count>
int CodeOf(const NumberedReason (&table)[Count], ValidationFailureReason reason)
{
    for (const NumberedReason& entry : table) {
        if (entry.reason == reason) {
            return entry.code;
        }
    }
    // Cannot clash with a listed number, since the tables hold positive numbers.
    return -1;
}

using R = ValidationFailureReason;

// The replay reader's own failure numbers.
constexpr NumberedReason ParserCodes[] = {
    {R::ReplayInvalidRequest, 1},
    {R::ReplayFileReadFailed, 2},
    {R::ReplayInvalidContainer, 3},
    {R::AllocationFailed, 4},
    {R::ReplayRootBodyDecompressionFailed, 5},
    {R::ReplayMissingGhostBuffer, 6},
    {R::ReplayMissingInputStream, 7},
    {R::ReplayTooManyInputActions, 8},
    {R::ReplayInvalidGhostMetadata, 9},
    {R::ReplayInvalidInputHeader, 10},
    {R::ReplayInvalidInputActions, 11},
    {R::ReplayInvalidInputEventHeader, 12},
    {R::ReplayInvalidInputEvents, 13},
    {R::ReplayInvalidInputTimeline, 14},
    {R::ReplayMissingGhostState, 15},
    {R::ReplayGhostStateDecompressionFailed, 16},
    {R::ReplayInvalidGhostState, 17},
    {R::ReplayGhostTrajectoryAllocationFailed, 18},
    {R::ReplayMissingEmbeddedChallenge, 19},
    {R::ReplayInvalidEmbeddedChallenge, 20},
    {R::ReplayInvalidMap, 21},
};

// The numbers of the internal results the reasons translate: challenge
// preload, simulation definition and validation execution.
constexpr NumberedReason CauseCodes[] = {
    {R::ChallengeInvalidRequest, 1},
    {R::AllocationFailed, 2},
    {R::ChallengeWaterDefinitionFailed, 3},
    {R::ChallengeSceneDefinitionFailed, 4},
    {R::ChallengeConstructionFailed, 5},
    {R::ChallengeStaticSceneFailed, 6},
    {R::SimulationMissingVehicleDefinition, 2},
    {R::SimulationInvalidVehiclePhysics, 6},
    {R::SimulationInvalidInitialParameters, 27},
    {R::SimulationInvalidEnvironment, 47},
    {R::SimulationInvalidMaterials, 67},
    {R::SimulationMissingInput, 1},
    {R::SimulationInvalidPlan, 2},
    {R::SimulationControlPlanInvalidRequest, 3},
    {R::SimulationControlTargetAllocationFailed, 4},
    {R::SimulationControlTargetTimeOutOfRange, 5},
    {R::SimulationControlTargetNonFinite, 6},
    {R::SimulationControlTickReservationFailed, 7},
    {R::SimulationControlTickAllocationFailed, 8},
    {R::SimulationControlTargetMissing, 9},
    {R::SimulationControlOutputMissing, 10},
    {R::SimulationInvalidControlPlan, 11},
    {R::SimulationPhysicsInputInvalid, 12},
    {R::SimulationMapStartUnavailable, 13},
    {R::ObservationAllocationFailed, 14},
    {R::DeterministicExecutionUnavailable, 15},
};

// Exit codes of a failed simulation definition, by reason; 5 otherwise.
constexpr NumberedReason DefinitionExitCodes[] = {
    {R::SimulationMissingVehicleDefinition, 2}, {R::SimulationInvalidVehiclePhysics, 6},
    {R::SimulationInvalidInitialParameters, 27}, {R::SimulationInvalidEnvironment, 47},
    {R::SimulationInvalidMaterials, 67},
};

// Exit codes of a failed simulation, observation or evaluation, by reason; 3 otherwise.
constexpr NumberedReason RunExitCodes[] = {
    {R::SimulationMissingInput, 2},
    {R::SimulationControlTargetAllocationFailed, 5},
    {R::SimulationPhysicsInputInvalid, 5},
    {R::DeterministicExecutionUnavailable, 5},
    {R::SimulationControlTargetTimeOutOfRange, 7},
    {R::SimulationInvalidControlPlan, 7},
    {R::SimulationControlTargetNonFinite, 8},
    {R::SimulationMapStartUnavailable, 9},
    {R::SimulationControlTickReservationFailed, 14},
    {R::SimulationControlTickAllocationFailed, 15},
    {R::SimulationControlTargetMissing, 16},
    {R::SimulationControlOutputMissing, 18},
};

// Completes a CodeOf lookup with a default. A found code of 27 with fallback 5 stays 27, and a
// missing one, -1, becomes 5. Zero would count as found, so a row holding 0 would make a failure
// exit like a success.
int ByReason(int code, int fallback)
{
    return code < 0 ? fallback : code;
}

}  // namespace validation_error_detail

// The fallback is a literal and not looked up, so it has to be kept equal to the Internal row's
// text by hand.
const char* ValidationErrorCategoryName(ValidationErrorCategory category) noexcept
{
    return validation_error_detail::NameOf(validation_error_detail::CategoryNames, category, "internal");
}

// An unlisted code reads as unexpected_failure, so it still shows as a failure and not as none.
const char* ValidationErrorCodeName(ValidationErrorCode code) noexcept
{
    return validation_error_detail::NameOf(validation_error_detail::CodeNames, code, "unexpected_failure");
}

const char* ValidationStageName(ValidationStage stage) noexcept
{
    return validation_error_detail::NameOf(validation_error_detail::StageNames, stage, "context_creation");
}

// ReplayInvalidMap gives replay_invalid_map; a reason without a row gives unexpected_failure, just
// as UnexpectedFailure itself does.
const char* ValidationFailureReasonName(ValidationFailureReason reason) noexcept
{
    return validation_error_detail::NameOf(validation_error_detail::ReasonNames, reason, "unexpected_failure");
}

const char* MapEnvironmentName(MapEnvironment environment) noexcept
{
    return validation_error_detail::NameOf(validation_error_detail::EnvironmentNames, environment, "Unknown");
}

const char* VehicleModelName(VehicleModel model) noexcept
{
    return validation_error_detail::NameOf(validation_error_detail::VehicleNames, model, "Unknown");
}

const char* PlayModeName(PlayMode mode) noexcept
{
    return validation_error_detail::NameOf(validation_error_detail::PlayModeNames, mode, "Unknown");
}

// Gives a number from 1 to 21 for a reason listed in ParserCodes, and -1 for any other, None
// included. AllocationFailed gives 4 here but 2 in ValidationLegacyCauseCode, so the caller has to
// choose the function by where the failure arose; the reason alone does not say it.
int ValidationLegacyParserCode(ValidationFailureReason reason) noexcept
{
    return validation_error_detail::CodeOf(validation_error_detail::ParserCodes, reason);
}

int ValidationLegacySimulationCode(ValidationFailureReason) noexcept
{
    return -1;
}

// Numbers from three separate sources share this table, so they repeat and do not lead back to a
// reason: ChallengeWaterDefinitionFailed and SimulationControlPlanInvalidRequest both give 3. Such
// a number means something only with the error's code or stage beside it.
int ValidationLegacyCauseCode(ValidationFailureReason reason) noexcept
{
    return validation_error_detail::CodeOf(validation_error_detail::CauseCodes, reason);
}

// Maps an error to an exit code; category, replay, asset and diagnostic play no part. For example,
// SimulationDefinitionFailed with SimulationInvalidEnvironment finds 47, while the same code with
// AllocationFailed as its reason has no row and gives 5. Different failures share numbers, so 2 or
// 5 alone does not identify one.
int ValidationErrorExitCode(const ValidationError& error) noexcept
{
    using validation_error_detail::ByReason;
    using validation_error_detail::CodeOf;
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a new error code. The return after the switch still covers it at run time.
    switch (error.code) {
    // Zero belongs to this case alone; every table row and default used below is nonzero.
    case ValidationErrorCode::None:
        return 0;
    case ValidationErrorCode::InvalidArgument:
        return 64;
    // These three share 69, so a caller that must tell a bad asset source from a failed load or
    // from absent CUDA needs the code itself.
    case ValidationErrorCode::AssetSourceUnavailable:
    case ValidationErrorCode::AssetLoadingFailed:
    case ValidationErrorCode::CudaUnavailable:
        return 69;
    // The reason is not consulted, so each decoding failure exits with 2;
    // ValidationLegacyParserCode gives the finer number.
    case ValidationErrorCode::ReplayDecodingFailed:
        return 2;
    case ValidationErrorCode::ChallengePreloadFailed:
        return 24;
    // RunExitCodes gives the same 5 when DeterministicExecutionUnavailable arrives as the reason
    // of a failed run, so both routes agree.
    case ValidationErrorCode::DeterministicExecutionUnavailable:
        return 5;
    case ValidationErrorCode::SerializationFailed:
        return 22;
    // A failure while running on CUDA has its own number, whereas a failed CUDA initialization
    // joins the unexpected failures at 70.
    case ValidationErrorCode::CudaExecutionFailed:
        return 71;
    case ValidationErrorCode::AllocationFailed:
        // The only case that reads the stage. Running out of memory while serializing exits like
        // any other serialization failure, with 22; at another stage, such as AssetLoading, it
        // gives 5.
        return error.stage == ValidationStage::Serialization ? 22 : 5;
    case ValidationErrorCode::SimulationDefinitionFailed:
        return ByReason(CodeOf(validation_error_detail::DefinitionExitCodes, error.reason), 5);
    // The three codes share one table, so the reason decides and not the code:
    // SimulationMapStartUnavailable exits with 9 under each of them, while
    // ObservationAllocationFailed has no row and exits with 3.
    case ValidationErrorCode::SimulationFailed:
    case ValidationErrorCode::ObservationFailed:
    case ValidationErrorCode::EvaluationFailed:
        return ByReason(CodeOf(validation_error_detail::RunExitCodes, error.reason), 3);
    case ValidationErrorCode::UnexpectedFailure:
    case ValidationErrorCode::CudaInitializationFailed:
        return 70;
    }
    // Reached only by a value that none of the cases names, such as a number cast to the enum; it
    // counts as an unexpected failure.
    return 70;
}

}  // namespace vantorel
