/*
 * Checks how a vehicle source bundle and optional map water become a simulation definition, or the
 * error code that says why not. The synthetic bundle is complete, so the tests start from a build
 * that succeeds and then remove or spoil parts of it. The numeric values of the result codes are
 * pinned as well, so that reordering or renumbering them is noticed.
 */
#include "simulation/runtime/definition/BuildReplaySimulationDefinition.h"
#include "simulation/runtime/definition/ReplaySimulationRunResult.h"

#include "support/math/GmBits.h"
#include "support/vehicle/SyntheticVehicleBundle.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <variant>

namespace build_replay_simulation_definition_test {

using BuildResult = ReplaySimulationDefinitionBuildResult;
using gm_test::Bits;

// Folds a build into one code so that success and failure can be compared alike. Error() is read
// only when the build holds no value.
BuildResult Code(const ReplaySimulationDefinitionBuild& build)
{
    return build ? BuildResult::Success : build.Error();
}

TEST(ReplaySimulationDefinitionCodes, KeepTheirNumbers)
{
    // These numbers have gaps, running 0, 2, 6, 27, 37, 47, 67, so each is checked against its own
    // literal instead of its position.
    const std::pair<BuildResult, s32> codes[] = {
        {BuildResult::Success, 0},           {BuildResult::MissingVehicleDefinition, 2},
        {BuildResult::InvalidVehiclePhysics, 6}, {BuildResult::InvalidInitialParameters, 27},
        {BuildResult::AllocationFailure, 37}, {BuildResult::InvalidEnvironment, 47},
        {BuildResult::InvalidMaterials, 67},
    };
    for (const auto& [code, value] : codes) {
        EXPECT_EQ(static_cast<s32>(code), value);
    }
    // The run results, in contrast, count up without gaps from 0 to 12, and the order of this
    // array is the expected numbering. A value inserted in the middle of the enumeration would
    // shift the later ones and fail the loop below.
    const ReplaySimulationRunResult runResults[] = {
        ReplaySimulationRunResult::Success,
        ReplaySimulationRunResult::InvalidControlTimeline,
        ReplaySimulationRunResult::MapStartUnavailable,
        ReplaySimulationRunResult::StaticSceneConstructionFailed,
        ReplaySimulationRunResult::StaticSceneSourcesMissing,
        ReplaySimulationRunResult::StaticSceneCorpusCountMismatch,
        ReplaySimulationRunResult::StaticSceneInstallFailed,
        ReplaySimulationRunResult::VehicleCollisionModelFailed,
        ReplaySimulationRunResult::ObservationAllocationFailed,
        ReplaySimulationRunResult::DeterministicExecutionUnavailable,
        ReplaySimulationRunResult::CudaUnavailable,
        ReplaySimulationRunResult::CudaInitializationFailed,
        ReplaySimulationRunResult::CudaExecutionFailed,
    };
    for (u32 i = 0; i < std::size(runResults); ++i) {
        EXPECT_EQ(static_cast<u32>(runResults[i]), i);
    }
}

TEST(BuildReplaySimulationDefinition, ACompleteBundleGivesGravityAndTheCar)
{
    const DodoFormat::ReplayVehicleSourceBundle bundle = vehicletest::MakeSyntheticVehicleBundle();
    // Passing no water must give an environment without water, while gravity is still present as
    // its single force field.
    const ReplaySimulationDefinitionBuild build = BuildReplaySimulationDefinition(bundle, std::nullopt);
    ASSERT_TRUE(build);
    const ReplaySimulationDefinition& definition = build.Value();
    EXPECT_TRUE(definition.optimizedCpuVudirizSpecializationsEnabled);
    const ReplayEnvironmentDefinition& environment = definition.environment;
    EXPECT_EQ(environment.zoneLinearDampingCoefficient, 1.0f);
    EXPECT_EQ(environment.zoneAngularDampingCoefficient, 1.0f);
    EXPECT_FALSE(environment.water.has_value());
    ASSERT_EQ(environment.forceFields.size(), 1u);
    // std::get_if returns null if the variant holds another kind of field, so a wrong kind ends in
    // a failed assertion and not in an exception.
    const auto* gravity = std::get_if<ReplayUniformForceFieldDefinition>(&environment.forceFields[0]);
    ASSERT_NE(gravity, nullptr);
    gm_test::ExpectSameBits(gravity->acceleration, GmVec3{0.0f, -10.0f, 0.0f});

    const VehicleSimulationDefinition& vehicle = definition.vehicle;
    // Comparing bits demands the exact float from the bundle, with no rounding on the way.
    EXPECT_EQ(Bits(vehicle.wheels.restDamperAbsorb), Bits(0.05f));
    EXPECT_TRUE(vehicle.wheels.wheels[2].killsLateralSpeedOnContact);
    EXPECT_EQ(vehicle.wheels.wheels[0].axle, VehicleWheelAxle::Front);
    EXPECT_EQ(vehicle.collisionModel.ShapesInArchiveOrder().size(), 5u);
    EXPECT_EQ(vehicle.materials.materials.size(), 2u);
    EXPECT_EQ(Bits(vehicle.tuning.bodyAirResponse.solidInertiaMass), Bits(1500.0f));
    EXPECT_EQ(Bits(vehicle.dynaParameters.mass), Bits(1200.0f));
    EXPECT_EQ(Bits(vehicle.initialParameters.waterBoxLocal.halfExtents.z), Bits(2.0f));
}

TEST(BuildReplaySimulationDefinition, CopiesTheMapsWater)
{
    std::optional<ReplayWaterDefinition> water =
        ReplayWaterDefinition::Create({32, 32}, {}, {3, 3}, WaterOccupancy::Dry, 8.0f, -992.0f);
    ASSERT_TRUE(water.has_value());
    // One wet cell in an otherwise dry grid makes the grid recognisable: a definition that rebuilt
    // it from its sizes alone would lose the mark and fail the comparison of cells.
    ASSERT_TRUE(water->MarkWaterCell({2, 1}));
    // The bundle is a temporary that is gone once this statement ends, so nothing read from the
    // definition below may depend on it.
    const ReplaySimulationDefinitionBuild build =
        BuildReplaySimulationDefinition(vehicletest::MakeSyntheticVehicleBundle(), water);
    ASSERT_TRUE(build);
    ASSERT_TRUE(build.Value().environment.water.has_value());
    EXPECT_EQ(build.Value().environment.water->OccupancyGrid().cells, water->OccupancyGrid().cells);
    EXPECT_EQ(build.Value().environment.water->SurfaceHeight(), 8.0f);
}

TEST(BuildReplaySimulationDefinition, TheFirstFailingCheckDecides)
{
    struct Case {
        const char* name;
        // The edit is a plain function pointer, which works because the lambdas below capture
        // nothing.
        void (*edit)(DodoFormat::ReplayVehicleSourceBundle&);
        BuildResult expected;
    };
    // Absent parts and a texture of the wrong size give MissingVehicleDefinition, though absent
    // initial parameters have a code of their own. Parts that are present but unusable give
    // InvalidMaterials or InvalidVehiclePhysics. Apart from the case with two faults, each entry
    // spoils one thing, so the code can be traced to it.
    const Case cases[] = {
        {"missing wheel", [](auto& b) { b.solid.wheels[1].reset(); }, BuildResult::MissingVehicleDefinition},
        {"missing contact setting", [](auto& b) { b.vehicle.wheelContactSettings[3].reset(); },
         BuildResult::MissingVehicleDefinition},
        {"texture one byte short", [](auto& b) { b.vehicle.materials->fakeContactTexture->rgbPixels.pop_back(); },
         BuildResult::MissingVehicleDefinition},
        {"no initial parameters", [](auto& b) { b.vehicle.initialParameters.reset(); },
         BuildResult::InvalidInitialParameters},
        {"no initial parameters before bad materials",
         [](auto& b) {
             // Either fault alone gives its own code, as the neighbouring cases show. With both
             // present, InvalidInitialParameters must win, which fixes the order of the two
             // checks.
             b.vehicle.initialParameters.reset();
             b.vehicle.materials->materialIndexByNaturalId.clear();
         },
         BuildResult::InvalidInitialParameters},
        {"empty remap", [](auto& b) { b.vehicle.materials->materialIndexByNaturalId.clear(); },
         BuildResult::InvalidMaterials},
        {"remap past the materials", [](auto& b) { b.vehicle.materials->materialIndexByNaturalId[4] = 2; },
         BuildResult::InvalidMaterials},
        {"nan feedback scale",
         [](auto& b) { b.vehicle.materials->materials[1].feedbackScale = std::numeric_limits<float>::quiet_NaN(); },
         BuildResult::InvalidMaterials},
        {"zero inertia mass", [](auto& b) { b.tuning.bodyAirResponse.solidInertiaMass = 0.0f; },
         BuildResult::InvalidVehiclePhysics},
        {"contact on another surface",
         [](auto& b) { b.vehicle.wheelContactSettings[0]->surfaceId = VehicleWheelSurfaceId::RearLeft; },
         BuildResult::InvalidVehiclePhysics},
    };
    for (const Case& c : cases) {
        // Each case edits its own new bundle, so a fault from one case cannot decide the result of
        // the next.
        DodoFormat::ReplayVehicleSourceBundle bundle = vehicletest::MakeSyntheticVehicleBundle();
        c.edit(bundle);
        EXPECT_EQ(Code(BuildReplaySimulationDefinition(bundle, std::nullopt)), c.expected) << c.name;
    }

    DodoFormat::ReplayVehicleSourceBundle lastIndex = vehicletest::MakeSyntheticVehicleBundle();
    // This is the other side of the remap limit: with two materials, index 1 is the last valid one
    // and must be accepted, while index 2 is rejected above.
    lastIndex.vehicle.materials->materialIndexByNaturalId[4] = 1;
    EXPECT_EQ(Code(BuildReplaySimulationDefinition(lastIndex, std::nullopt)), BuildResult::Success);
}

}  // namespace build_replay_simulation_definition_test
