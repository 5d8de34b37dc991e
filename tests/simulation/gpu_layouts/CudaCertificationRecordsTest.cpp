/*
 * Pins down what freshly constructed collision and certification records contain before any kernel
 * or host code fills them. Index fields must start at the all-ones value, so that a record nobody
 * wrote cannot be mistaken for one that refers to entry 0. Result records must start in a failing
 * state, so success has to be set explicitly.
 */
#include "simulation/gpu_layouts/CudaCertificationRecords.h"
#include "simulation/gpu_layouts/CudaCollisionLayout.h"

#include <gtest/gtest.h>

#include <memory>

namespace cuda_certification_records_test {

using namespace vantorel::simulation;
namespace collision = vantorel::simulation::cuda::collision;

TEST(CudaCollisionLayout, DefaultRecordsPointAtNothing)
{
    // A const object without an initializer compiles only if the type supplies its own defaults,
    // so this line already fails to build if those are dropped.
    const collision::CudaCollision contact;
    EXPECT_EQ(contact.movingShapeIndex, 0xFFFFFFFFu);
    EXPECT_EQ(contact.staticSurfaceIndex, 0xFFFFFFFFu);
    EXPECT_EQ(contact.staticActorIndex, 0xFFFFFFFFu);
    EXPECT_EQ(contact.sphereMergePrimary, 0);
    EXPECT_EQ(collision::CudaCollisionSurfaceHit{}.surfaceIndex, 0xFFFFFFFFu);

    const auto scratch = std::make_unique<collision::CudaCollisionScratch>();
    EXPECT_EQ(scratch->firstVisitedShape, 0xFFFFFFFFu);
    EXPECT_EQ(scratch->firstResponseWheelIndex, 0xFFFFFFFFu);
    EXPECT_EQ(scratch->overflowReason, collision::OverflowReason::None);
    // Looks at an element far from the start, because the default has to hold per array element
    // and not just at index 0.
    EXPECT_EQ(scratch->collisions[511].staticActorIndex, 0xFFFFFFFFu);
    const collision::CudaCollisionSearchScratch search;
    EXPECT_EQ(search.overflowReason, collision::OverflowReason::None);
    EXPECT_EQ(search.responseOrder, nullptr);
    EXPECT_EQ(search.surfaceCacheValid, 0);
}

TEST(CudaCertificationRecords, DefaultResultsReportNoSuccess)
{
    const auto execution = std::make_unique<CudaCollisionExecution>();
    EXPECT_FALSE(execution->success);
    EXPECT_EQ(execution->status, collision::Status::InvalidScene);
    EXPECT_EQ(execution->firstVisitedSurface, 0xFFFFFFFFu);
    EXPECT_EQ(execution->finalState.schemaVersion, 11u);
    // This index is 64 bits wide, so its unset value is ~u64{0} and not the 32-bit 0xFFFFFFFF.
    EXPECT_EQ(CudaDynamicsCertificationResult{}.firstMismatchState, ~u64{0});
    const auto stunt = std::make_unique<CudaStuntExecution>();
    EXPECT_EQ(stunt->failureCommand, 0xFFFFFFFFu);
    EXPECT_EQ(stunt->failureDetail, 0u);
    EXPECT_EQ(CudaStuntCommand{}.kind, CudaStuntCommandKind::Update);
    EXPECT_EQ(static_cast<u32>(CudaStuntCommandKind::TimePenalty), 2u);
    EXPECT_EQ(static_cast<u32>(collision::OverflowReason::CollisionReplacementCapacity), 5u);
}

}  // namespace cuda_certification_records_test
