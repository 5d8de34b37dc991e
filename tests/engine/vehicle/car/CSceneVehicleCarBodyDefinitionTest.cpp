/*
 * Builds one vehicle body by two routes and requires identical results. The same tuning values and
 * wheel poses go into a fixture car, which lays out its solid in UpdateParamsFromTuning, and into
 * a definition passed to BuildVehicleDynaDefinition. The solid's physical parameters are then
 * compared with the built ones by bit pattern, so both routes have to do their float arithmetic in
 * the same order.
 */
#include "engine/game/vehicle_definition/VehiclePhysicsDefinitionBuilders.h"
#include "engine/solid/CPlugSolid.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"

#include "engine/vehicle/car/CarOnBody.h"
#include "support/math/GmBits.h"

#include <gtest/gtest.h>

namespace c_scene_vehicle_car_body_definition_test {

using car_test::CarOnBody;
using gm_test::Bits;
using gm_test::ExpectSameBits;

// The vehicle definition lays the body out from the solid's wheels before any
// car exists; the car lays it out again from its own wheels. They must agree.
TEST(CSceneVehicleCarBodyDefinition, TheDefinitionsBodyIsTheCarsBitForBit)
{
    CarOnBody fixture;
    CSceneVehicleCarTuningBodyAirResponse& body = fixture.tuning.bodyAirResponse;
    // The values all differ from one another, so that two mixed-up fields cannot agree by chance.
    // What is not copied below comes from each side's own defaults, which therefore have to match
    // as well.
    body.solidPhysicalMass = 1234.5f;
    body.solidInertiaMass = 2.7f;
    body.solidInertiaBoxSize = {0.9f, 0.45f, 1.9f};
    body.solidCenterZHalfExtentScale = 0.15f;
    body.solidCenterYOffset = 0.23f;
    body.solidPhysicalResponseCoefB = 0.35f;
    body.groundedSolidFeedback1 = 1.1f;

    ReplayVehicleTuningDefinition tuning = MakeDefaultVehicleTuningDefinition();
    ReplayVehicleTuningBodyAirResponse& definitionBody = tuning.bodyAirResponse;
    definitionBody.solidPhysicalMass = body.solidPhysicalMass;
    definitionBody.solidInertiaMass = body.solidInertiaMass;
    definitionBody.solidInertiaBoxSize = body.solidInertiaBoxSize;
    definitionBody.solidCenterZHalfExtentScale = body.solidCenterZHalfExtentScale;
    definitionBody.solidCenterYOffset = body.solidCenterYOffset;
    definitionBody.solidPhysicalResponseCoefB = body.solidPhysicalResponseCoefB;
    definitionBody.groundedSolidFeedback1 = body.groundedSolidFeedback1;

    // Uneven wheels, so that the sums round differently in another order.
    ReplayVehicleSolidDefinition solid;
    for (u32 i = 0; i < 4; ++i) {
        GmIso4 rest;
        rest.SetIdentity();
        // Wheels 0 and 1 are at the front (z = 1.43), 2 and 3 at the rear (z = -1.19 and -1.20),
        // with 0 and 3 on the negative x side. Height and radius grow with the index, from 0.52
        // and 0.33 to about 0.584 and 0.351.
        rest.translation = {i == 0 || i == 3 ? -0.83f : 0.81f, 0.52f + 0.0213f * static_cast<float>(i),
                            i < 2 ? 1.43f : -1.17f - 0.01f * static_cast<float>(i)};
        const float radius = 0.33f + 0.007f * static_cast<float>(i);
        fixture.car->WheelAt(i).surfaceHandler.SetRestPose(rest);
        fixture.car->WheelAt(i).rollingRadius = radius;
        VehicleWheelDefinition wheel;
        wheel.restSurfacePose = rest;
        wheel.rollingRadius = radius;
        solid.wheels[i] = wheel;
    }
    // Has to follow the loop, since the car would otherwise lay out its body from the wheels the
    // fixture began with.
    fixture.car->UpdateParamsFromTuning();
    const std::optional<ReplayDynaParameters> built = BuildVehicleDynaDefinition(tuning, solid);
    ASSERT_TRUE(built.has_value());

    const CPlugPhysicalParameters& physical = fixture.Solid().Physical().Parameters();
    // The two sides name the same quantity differently, for instance maxStepDistance and
    // physicalResponseCoefB. Comparing bits also tells 0 from -0, which a float comparison would
    // not.
    EXPECT_EQ(Bits(built->mass), Bits(physical.mass));
    ExpectSameBits(built->inverseBodyInertia, physical.impulseInertia);
    EXPECT_EQ(Bits(built->linearDampingScale), Bits(physical.linearFluidFriction));
    EXPECT_EQ(Bits(built->angularDampingScale), Bits(physical.physicalResponseCoefA));
    EXPECT_EQ(Bits(built->maxStepDistance), Bits(physical.physicalResponseCoefB));
    EXPECT_EQ(Bits(built->forceScale), Bits(physical.vehicleContactFeedbackScale));
    ExpectSameBits(built->localCenterOfMass, physical.localCenterOfMass);
}

}  // namespace c_scene_vehicle_car_body_definition_test
