#include "validation/api/ValidationErrors.h"
#include "vantorel/result/DiscriminatedResult.h"
#include "vantorel/validation/ValidationError.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>

namespace {

using namespace vantorel;
using R = ValidationFailureReason;

TEST(ValidationError, TheDefaultErrorIsAnUnexpectedInternalOne)
{
    const ValidationError error;
    EXPECT_EQ(error.category, ValidationErrorCategory::Internal);
    EXPECT_EQ(error.code, ValidationErrorCode::UnexpectedFailure);
    EXPECT_EQ(error.stage, ValidationStage::ContextCreation);
    EXPECT_EQ(error.reason, R::UnexpectedFailure);
    EXPECT_TRUE(error.replay.name.empty());
    EXPECT_TRUE(error.relatedAsset.empty());
    EXPECT_TRUE(error.diagnostic.empty());
}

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
    EXPECT_EQ(static_cast<int>(ValidationErrorCode::CudaExecutionFailed), 16);
    EXPECT_EQ(static_cast<int>(ValidationStage::Serialization), 10);
}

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
    EXPECT_EQ(allocation.code, ValidationErrorCode::AllocationFailed);
    EXPECT_EQ(allocation.stage, ValidationStage::Serialization);
}

TEST(DiscriminatedResult, HoldsOneAlternative)
{
    using IntResult = DiscriminatedResult<int, std::string>;
    IntResult ok = IntResult::Success(7);
    EXPECT_TRUE(static_cast<bool>(ok));
    ok.Value() = 8;
    EXPECT_EQ(ok.Value(), 8);
    EXPECT_THROW(static_cast<void>(ok.Error()), std::bad_variant_access);
    const IntResult failed = IntResult::Failure("no");
    EXPECT_FALSE(static_cast<bool>(failed));
    EXPECT_EQ(failed.Error(), "no");
    EXPECT_THROW(static_cast<void>(failed.Value()), std::bad_variant_access);

    using Owning = DiscriminatedResult<std::unique_ptr<int>, int>;
    std::unique_ptr<int> moved = Owning::Success(std::make_unique<int>(3)).Value();
    EXPECT_EQ(*moved, 3);
}

}  // namespace
