/*
 * Checks how an environment definition becomes live force fields and how these are put into a
 * physics zone. Build creates the fields, and InstallOnZone then hands the zone pointers to them
 * along with the damping taken from the definition. Zone and environment therefore share the same
 * field objects, and the tests compare addresses to prove it. Water takes a separate, static path
 * into the collision zone.
 */
#include "simulation/runtime/environment/ReplayEnvironment.h"

#include "engine/physics/world/CHmsZoneDynamic.h"

#include <gtest/gtest.h>

#include <cmath>

namespace replay_environment_test {

// Two fields of different types make a swapped order visible. The damping values 0.5 and 0.25 are
// exact in binary, so the tests can compare them with EXPECT_EQ.
ReplayEnvironmentDefinition TwoFields()
{
    ReplayEnvironmentDefinition definition;
    definition.zoneLinearDampingCoefficient = 0.5f;
    definition.zoneAngularDampingCoefficient = 0.25f;
    definition.forceFields.push_back(ReplayUniformForceFieldDefinition{{0.0f, -10.0f, 0.0f}});
    definition.forceFields.push_back(ReplayBallForceFieldDefinition{{1.0f, 2.0f, 3.0f}, 4.0f, 5.0f});
    return definition;
}

// The casts check the concrete type at each position, so a wrong order fails before any value is
// read.
TEST(ReplayEnvironment, BuildsOneFieldPerDefinitionInOrder)
{
    ReplayEnvironment environment;
    environment.Build(TwoFields());
    const auto& fields = environment.ForceFields().Fields();
    ASSERT_EQ(fields.size(), 2u);
    const auto* uniform = dynamic_cast<const CHmsForceFieldUniform*>(fields[0].get());
    ASSERT_NE(uniform, nullptr);
    EXPECT_TRUE(uniform->HasValue());
    EXPECT_EQ(uniform->Value().y, -10.0f);
    const auto* ball = dynamic_cast<const CHmsForceFieldBall*>(fields[1].get());
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->Center().z, 3.0f);
    EXPECT_EQ(ball->Radius(), 4.0f);
    EXPECT_EQ(ball->Strength(), 5.0f);
}

// The last argument of InstallOnZone decides whether the fields go in. With false the zone is
// emptied of fields, gravity included, yet it still gets both damping coefficients.
TEST(ReplayEnvironment, WithoutItemHooksTheZoneKeepsItsDampingButLosesGravity)
{
    ReplayEnvironment environment;
    const ReplayEnvironmentDefinition definition = TwoFields();
    environment.Build(definition);
    CHmsZoneDynamic zone;

    environment.InstallOnZone(zone, definition, true);
    ASSERT_EQ(zone.ForceFields().size(), 2u);
    // Equal addresses show that the zone refers to the environment's own fields and holds no
    // copies.
    EXPECT_EQ(zone.ForceFields()[0], environment.ForceFields().Fields()[0].get());
    EXPECT_EQ(zone.ForceFields()[1], environment.ForceFields().Fields()[1].get());

    environment.InstallOnZone(zone, definition, false);
    EXPECT_TRUE(zone.ForceFields().empty());
    EXPECT_EQ(zone.LinearDampingCoef(), 0.5f);
    EXPECT_EQ(zone.AngularDampingCoef(), 0.25f);

    // A rebuild while installed: the old fields leave the zone as they go.
    environment.InstallOnZone(zone, definition, true);
    environment.Build(ReplayEnvironmentDefinition{});
    EXPECT_TRUE(zone.ForceFields().empty());
}

// A zone already holding the environment is left alone; any difference,
// down to the sign of a zero damping, is installed again.
TEST(ReplayEnvironment, InstallingAgainRepairsWhateverChangedInTheZone)
{
    ReplayEnvironment environment;
    ReplayEnvironmentDefinition definition = TwoFields();
    environment.Build(definition);
    // This reference stays usable because the test does not call Build again. Another Build would
    // replace the fields it leads to.
    const auto& fields = environment.ForceFields().Fields();
    CHmsZoneDynamic zone;
    // Checks the complete installed state: count, order, owner and damping. The sign bit is
    // compared separately because 0.0f == -0.0f is true, so EXPECT_EQ alone would accept the wrong
    // zero.
    const auto expectInstalled = [&](float linear, float angular) {
        ASSERT_EQ(zone.ForceFields().size(), 2u);
        EXPECT_EQ(zone.ForceFields()[0], fields[0].get());
        EXPECT_EQ(zone.ForceFields()[1], fields[1].get());
        EXPECT_EQ(fields[0]->OwningZone(), &zone);
        EXPECT_EQ(fields[1]->OwningZone(), &zone);
        EXPECT_EQ(std::signbit(zone.LinearDampingCoef()), std::signbit(linear));
        EXPECT_EQ(zone.LinearDampingCoef(), linear);
        EXPECT_EQ(zone.AngularDampingCoef(), angular);
    };

    environment.InstallOnZone(zone, definition, true);
    // The second install meets an unchanged zone and must not add the fields again: the count
    // stays 2, not 4.
    environment.InstallOnZone(zone, definition, true);
    expectInstalled(0.5f, 0.25f);

    // Out of order.
    zone.RemoveField(fields[0].get());
    // Adding field 0 again puts it behind field 1, so the zone has the right fields in the wrong
    // order.
    zone.AddField(fields[0].get());
    environment.InstallOnZone(zone, definition, true);
    expectInstalled(0.5f, 0.25f);

    // Taken by another zone.
    CHmsZoneDynamic other;
    // A field has one owning zone at a time. Installing must therefore take it out of the other
    // zone as well as put it back into this one.
    other.AddField(fields[1].get());
    environment.InstallOnZone(zone, definition, true);
    expectInstalled(0.5f, 0.25f);
    EXPECT_TRUE(other.ForceFields().empty());

    // A stranger in the zone.
    CHmsForceFieldUniform stranger;
    // The environment does not own this field. Installing takes it out of the zone and clears its
    // owner, and the object itself lives on.
    zone.AddField(&stranger);
    environment.InstallOnZone(zone, definition, true);
    expectInstalled(0.5f, 0.25f);
    EXPECT_EQ(stranger.OwningZone(), nullptr);

    // The damping's bits.
    definition.zoneLinearDampingCoefficient = 0.0f;
    environment.InstallOnZone(zone, definition, true);
    expectInstalled(0.0f, 0.25f);
    // Only the sign changes from the install before. A plain float comparison would see no
    // difference and skip the install.
    definition.zoneLinearDampingCoefficient = -0.0f;
    environment.InstallOnZone(zone, definition, true);
    expectInstalled(-0.0f, 0.25f);
    // This time the zone's angular damping is changed, not the definition, so installing has to
    // compare with what the zone really holds.
    zone.ResetForceFields(-0.0f, 0.125f);
    environment.InstallOnZone(zone, definition, true);
    expectInstalled(-0.0f, 0.25f);
}

// Installs water and then none into the same collision zone. The second call must overwrite the
// height of 8 with the disabled values, or water from an earlier map would remain.
TEST(ReplayEnvironment, WaterIsDisabledUnlessTheMapHasSome)
{
    CHmsZoneDynamic zone;
    CHmsCollisionManager::SZone collisionZone;
    std::optional<ReplayWaterDefinition> water =
        ReplayWaterDefinition::Create({32, 32}, {}, {2, 2}, WaterOccupancy::Dry, 8.0f, -992.0f);
    ASSERT_TRUE(water.has_value());
    ASSERT_TRUE(water->MarkWaterCell({1, 0}));

    ReplayEnvironment::InstallWater(zone, collisionZone, water);
    EXPECT_EQ(zone.GetCollisionZone(), &collisionZone);
    EXPECT_EQ(collisionZone.WaterZone().SurfaceHeight(), 8.0f);

    ReplayEnvironment::InstallWater(zone, collisionZone, std::nullopt);
    EXPECT_EQ(collisionZone.WaterZone().SurfaceHeight(), CSceneVehicleWaterZone::DisabledSurfaceHeight);
    EXPECT_EQ(collisionZone.WaterZone().SecondaryCullHeight(), CSceneVehicleWaterZone::DisabledSecondaryCullHeight);
}

}  // namespace replay_environment_test
