/*
 * Pins the values that callers of the validation library can see: the numbers and names of its
 * error enumerations, process exit codes, legacy codes, and the behaviour of its small result and
 * view types. The tests share no state and run no validation; they build errors by hand or cast
 * integers to enumerations. Casting matters because the name functions must return a usable string
 * even for a value that has no enumerator. A change to an enumeration usually has to be matched
 * here on purpose.
 */
#include "validation/api/ValidationErrors.h"
#include "vantorel/finish_time/FinishTimeEstimate.h"
#include "vantorel/result/DiscriminatedResult.h"
#include "vantorel/validation/ValidationError.h"
#include "vantorel/validation/ValidationTypes.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <variant>

namespace validation_error_test {

using namespace vantorel;
using R = ValidationFailureReason;

// An error that nobody filled in still reads as a failure: it exits with 70, whereas code None
// exits with 0.
TEST(ValidationError, TheDefaultErrorIsAnUnexpectedInternalOne)
{
    const ValidationError error;
    EXPECT_STREQ(ValidationErrorCategoryName(error.category), "internal");
    EXPECT_STREQ(ValidationErrorCodeName(error.code), "unexpected_failure");
    EXPECT_STREQ(ValidationStageName(error.stage), "context_creation");
    EXPECT_STREQ(ValidationFailureReasonName(error.reason), "unexpected_failure");
    EXPECT_EQ(ValidationErrorExitCode(error), 70);
    EXPECT_TRUE(error.replay.name.empty());
    EXPECT_TRUE(error.diagnostic.empty());
}

// Checks reasons from several groups, so an enumerator inserted before one of them and shifting
// its number is noticed. For example, ReplayInvalidMap must stay 428 and UnexpectedFailure 1000.
TEST(ValidationError, ReasonsAreNumberedByHundreds)
{
    EXPECT_EQ(static_cast<int>(R::EmptyReplayPath), 106);
    EXPECT_EQ(static_cast<int>(R::UnsupportedPlayMode), 312);
    EXPECT_EQ(static_cast<int>(R::ReplayInvalidContainer), 411);
    EXPECT_EQ(static_cast<int>(R::ReplayInvalidMap), 428);
    EXPECT_EQ(static_cast<int>(R::ChallengeStaticSceneFailed), 504);
    EXPECT_EQ(static_cast<int>(R::SimulationInvalidMaterials), 604);
    EXPECT_EQ(static_cast<int>(R::SimulationControlTickAllocationFailed), 707);
    EXPECT_EQ(static_cast<int>(R::DeterministicExecutionUnavailable), 714);
    EXPECT_EQ(static_cast<int>(R::CudaUnsupportedSimulationScope), 722);
    EXPECT_EQ(static_cast<int>(R::UnexpectedFailure), 1000);
    // The next test relies on these two numbers: it uses 17 as an unknown code and 11 as an
    // unknown stage.
    EXPECT_EQ(static_cast<int>(ValidationErrorCode::CudaExecutionFailed), 16);
    EXPECT_EQ(static_cast<int>(ValidationStage::Serialization), 10);
}

// A value without an enumerator gets the name that the default error has for that type:
// unexpected_failure, internal or context_creation. The values lie right beside the used ranges,
// such as 409 next to 410 and stage 11 after stage 10.
TEST(ValidationError, NamesAreSnakeCaseAndUnknownValuesFallBack)
{
    EXPECT_STREQ(ValidationFailureReasonName(R::ReplayInvalidInputEventHeader), "replay_invalid_input_event_header");
    EXPECT_STREQ(ValidationFailureReasonName(R::SimulationControlTargetNonFinite),
                 "simulation_control_target_non_finite");
    EXPECT_STREQ(ValidationFailureReasonName(static_cast<R>(409)), "unexpected_failure");
    EXPECT_STREQ(ValidationFailureReasonName(static_cast<R>(410)), "replay_invalid_request");
    EXPECT_STREQ(ValidationFailureReasonName(static_cast<R>(900)), "serialization_failed");
    EXPECT_STREQ(ValidationFailureReasonName(R::None), "none");
    EXPECT_STREQ(ValidationErrorCategoryName(static_cast<ValidationErrorCategory>(0)), "internal");
    EXPECT_STREQ(ValidationErrorCategoryName(ValidationErrorCategory::InvalidInput), "invalid_input");
    EXPECT_STREQ(ValidationStageName(static_cast<ValidationStage>(0)), "context_creation");
    EXPECT_STREQ(ValidationStageName(static_cast<ValidationStage>(11)), "context_creation");
    EXPECT_STREQ(ValidationStageName(ValidationStage::ValidationEvaluation), "validation_evaluation");
    EXPECT_STREQ(ValidationErrorCodeName(ValidationErrorCode::CudaUnavailable), "cuda_unavailable");
    EXPECT_STREQ(ValidationErrorCodeName(static_cast<ValidationErrorCode>(17)), "unexpected_failure");
}

// Scans the whole number range instead of a list of enumerators, so a new reason without a name,
// or one with a digit or capital in it, shows up.
TEST(ValidationError, EveryReasonHasALowerCaseName)
{
    int named = 0;
    for (int value = 0; value <= 1000; ++value) {
        const std::string name = ValidationFailureReasonName(static_cast<R>(value));
        // The fallback name marks a gap in the numbering. Value 1000 is exempt because
        // unexpected_failure is its real name, so it counts as one of the 79.
        if (name == "unexpected_failure" && value != 1000) {
            continue;
        }
        ++named;
        for (const char c : name) {
            // The cast is needed because std::islower has undefined behaviour for a negative char.
            EXPECT_TRUE(std::islower(static_cast<unsigned char>(c)) || c == '_') << name;
        }
    }
    // Adding or removing a named reason changes this count, so the number has to be updated with
    // the enumeration.
    EXPECT_EQ(named, 79);
}

// Here the fallback is the text Unknown, the same as for the Unknown enumerator, so a reader of
// the name cannot tell the two apart.
TEST(ValidationError, GameEnumerationNames)
{
    EXPECT_STREQ(MapEnvironmentName(MapEnvironment::Vudiriz), "Vudiriz");
    EXPECT_STREQ(MapEnvironmentName(MapEnvironment::Unknown), "Unknown");
    EXPECT_STREQ(MapEnvironmentName(static_cast<MapEnvironment>(8)), "Unknown");
    EXPECT_STREQ(VehicleModelName(VehicleModel::SnowCar), "SnowCar");
    EXPECT_STREQ(PlayModeName(PlayMode::Stunts), "Stunts");
    EXPECT_STREQ(PlayModeName(static_cast<PlayMode>(6)), "Unknown");
}

// Sets just the three fields that the exit code table varies. The category keeps its default, so
// the expected codes in the table have to follow from code, stage and reason alone.
ValidationError ErrorOf(ValidationErrorCode code, ValidationStage stage = ValidationStage::AssetLoading,
                        R reason = R::None)
{
    ValidationError error;
    error.code = code;
    error.stage = stage;
    error.reason = reason;
    return error;
}

TEST(ValidationError, ExitCodes)
{
    using C = ValidationErrorCode;
    struct Case {
        ValidationError error;
        int exitCode;
    };
    // Some codes need a second field to decide. AllocationFailed gives 5 in SimulationStep but 22
    // in Serialization, and SimulationDefinitionFailed gives 5 or 67 depending on the reason. An
    // unknown code such as 99 ends at 70, like the default error.
    const Case cases[] = {
        {ErrorOf(C::None), 0},
        {ErrorOf(C::InvalidArgument), 64},
        {ErrorOf(C::AllocationFailed, ValidationStage::SimulationStep), 5},
        {ErrorOf(C::AllocationFailed, ValidationStage::Serialization), 22},
        {ErrorOf(C::AssetLoadingFailed), 69},
        {ErrorOf(C::CudaUnavailable), 69},
        {ErrorOf(C::ReplayDecodingFailed), 2},
        {ErrorOf(C::ChallengePreloadFailed), 24},
        {ErrorOf(C::SimulationDefinitionFailed, ValidationStage::SimulationStartup, R::UnexpectedFailure), 5},
        {ErrorOf(C::SimulationDefinitionFailed, ValidationStage::SimulationStartup, R::SimulationInvalidMaterials), 67},
        {ErrorOf(C::SimulationFailed, ValidationStage::SimulationStep, R::SimulationMissingInput), 2},
        {ErrorOf(C::SimulationFailed, ValidationStage::SimulationStep, R::SimulationControlOutputMissing), 18},
        {ErrorOf(C::ObservationFailed, ValidationStage::Observation, R::ObservationAllocationFailed), 3},
        {ErrorOf(C::EvaluationFailed, ValidationStage::ValidationEvaluation, R::None), 3},
        {ErrorOf(C::CudaInitializationFailed), 70},
        {ErrorOf(C::CudaExecutionFailed), 71},
        {ErrorOf(static_cast<C>(99)), 70},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValidationErrorExitCode(c.error), c.exitCode) << ValidationErrorCodeName(c.error.code);
    }
}

// The three legacy numberings are separate tables, and -1 means that a reason has no number in
// that one. AllocationFailed is 4 for the parser but 2 as a cause, while ReplayInvalidMap is 21
// for the parser and -1 as a cause.
TEST(ValidationError, LegacyCodes)
{
    EXPECT_EQ(ValidationLegacyParserCode(R::AllocationFailed), 4);
    EXPECT_EQ(ValidationLegacyParserCode(R::ReplayInvalidMap), 21);
    EXPECT_EQ(ValidationLegacyParserCode(R::ChallengeInvalidRequest), -1);
    EXPECT_EQ(ValidationLegacyCauseCode(R::AllocationFailed), 2);
    EXPECT_EQ(ValidationLegacyCauseCode(R::SimulationInvalidEnvironment), 47);
    EXPECT_EQ(ValidationLegacyCauseCode(R::ReplayInvalidMap), -1);
    EXPECT_EQ(ValidationLegacySimulationCode(R::SimulationMissingInput), -1);
}

// Building a std::string from a null pointer is undefined, so MakeError has to turn a null text
// into an empty one before storing it.
TEST(ValidationError, MadeErrorsNeverHoldANullDiagnostic)
{
    const ValidationError error =
        detail::MakeError(ValidationErrorCategory::Asset, ValidationErrorCode::AssetLoadingFailed,
                          ValidationStage::AssetLoading, R::PacklistMissing, {"run"}, nullptr);
    EXPECT_EQ(error.diagnostic, "");
    EXPECT_EQ(error.replay.name, "run");
    const ValidationError allocation = detail::AllocationError(ValidationStage::Serialization, {}, "allocation failed");
    EXPECT_EQ(allocation.category, ValidationErrorCategory::Allocation);
    EXPECT_EQ(allocation.reason, R::AllocationFailed);
    // Ties the helper to the exit code table: 22 comes out only if AllocationError sets both the
    // allocation code and the given stage.
    EXPECT_EQ(ValidationErrorExitCode(allocation), 22);
}

// Reading the alternative that is not held throws std::bad_variant_access instead of returning
// garbage, so callers must test the result first.
TEST(DiscriminatedResult, HoldsOneAlternative)
{
    using IntResult = DiscriminatedResult<int, std::string>;
    IntResult ok = IntResult::Success(7);
    EXPECT_TRUE(static_cast<bool>(ok));
    // Value() on a non-const result gives a reference, so the assignment changes the stored value.
    ok.Value() = 8;
    EXPECT_EQ(ok.Value(), 8);
    EXPECT_THROW(static_cast<void>(ok.Error()), std::bad_variant_access);
    const IntResult failed = IntResult::Failure("no");
    EXPECT_FALSE(static_cast<bool>(failed));
    EXPECT_EQ(failed.Error(), "no");
    EXPECT_THROW(static_cast<void>(failed.Value()), std::bad_variant_access);

    using Owning = DiscriminatedResult<std::unique_ptr<int>, int>;
    // Value() on a temporary must move the content out, since a unique_ptr cannot be copied.
    // Without that overload this line would not compile.
    std::unique_ptr<int> moved = Owning::Success(std::make_unique<int>(3)).Value();
    EXPECT_EQ(*moved, 3);
}

// A null pointer is valid only with size 0. The accepted estimate has a second value one above the
// first and a third equal to the second; a gap of two, a smaller third value and a reversed pair
// are each refused.
TEST(PublicTypes, ByteViewAndFinishTimeValidity)
{
    const std::uint8_t byte = 0;
    EXPECT_TRUE((ByteView{nullptr, 0}).IsValid());
    EXPECT_FALSE((ByteView{nullptr, 5}).IsValid());
    EXPECT_TRUE((ByteView{&byte, 1}).IsValid());
    EXPECT_TRUE((FinishTimeEstimate{10, 11, 11}).IsValid());
    EXPECT_FALSE((FinishTimeEstimate{10, 12, 12}).IsValid());
    EXPECT_FALSE((FinishTimeEstimate{10, 11, 10}).IsValid());
    EXPECT_FALSE((FinishTimeEstimate{11, 10, 10}).IsValid());
}

}  // namespace validation_error_test
