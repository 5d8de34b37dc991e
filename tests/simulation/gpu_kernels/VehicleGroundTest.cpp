/*
 * Compares the car's ground-related steps with their kernel counterparts, bit for bit, over drawn
 * input: material values, wheel contact summaries, low speed feedback, slope adherence, steering
 * yaw and the body parameters for ground contact or flight. The tests write their draws into the
 * live reference car and give the kernels the same values in structures of their own before the
 * two sides are compared. Two of the tests also count the draws that reach the more interesting
 * results, so a run that compares mostly trivial ones fails.
 */
#include "simulation/gpu_kernels/VehicleGround.h"

#include "engine/core/nod/CMwNodRef.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/solid/CPlugSolid.h"
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"
#include "simulation/gpu_kernels/KernelTestDraws.h"
#include "simulation/gpu_kernels/VehicleReferenceAccess.h"
#include "support/vehicle/CarOnGroundScene.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <random>
#include <vector>

namespace vehicle_ground_test {

using gpu_kernels_test::SameBits;

using namespace vantorel::simulation;
namespace kernels = vantorel::simulation::gpu_kernels;
using Access = CudaVehicleCpuReferenceAccess;

using gpu_kernels_test::Draw;

// Compares the four floats by SameBits, without a tolerance, so a kernel that adds or rounds in
// another order can fail.
bool SameValues(const kernels::VehicleMaterialValues& a, const kernels::VehicleMaterialValues& b)
{
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z) && SameBits(a.w, b.w);
}

// The reference car on its ground with a material set of the test's own,
// and the same set as the GPU configuration's tables.
class VehicleGroundTest : public ::testing::Test {
protected:
    void SetUp() override { scene_.MakeDrivable(CSceneVehicleCarHandlingModel_SlipResponse); }

    CSceneVehicleCar& Car() { return scene_.Car(); }

    // None, or a few materials serving a few surfaces, some the same one.
    void RandomMaterials()
    {
        // A new container for each set; containers_ holds a reference to it until the fixture
        // ends, so earlier sets are not released while the car is moved to the next one.
        containers_.push_back(MakeMwNod<CSceneVehicleMaterialContainer>());
        CSceneVehicleMaterialContainer& container = *containers_.back();
        materials_.clear();
        // Below excludes its bound, so a set has 0 to 4 materials with surface ids from 0 to 5.
        // Two materials may draw the same id, and at least two of the six ids are left without a
        // material.
        const u32 count = draw_.Below(5);
        for (u32 i = 0; i < count; ++i) {
            CSceneVehicleMaterial& material = container.AddMaterial();
            material.materialNaturalId = draw_.Below(6);
            material.blendableVals = {draw_.Uniform(0.0f, 2.0f), draw_.Uniform(0.0f, 2.0f), draw_.Uniform(0.0f, 2.0f),
                                      draw_.Uniform(0.0f, 2.0f)};
            VehicleMaterialDefinition definition;
            definition.naturalId = material.materialNaturalId;
            definition.blendableValues = {material.blendableVals.x, material.blendableVals.y,
                                          material.blendableVals.z, material.blendableVals.w};
            // Pushed in the order of AddMaterial, so a position means the same material in the
            // container and in materials_.
            materials_.push_back(definition);
        }
        Car().BindMaterialContainer(container);
        // The remap belongs to the container just bound, so binding comes first and the copy below
        // last. The kernels get the car's finished table; how it is built is not compared here.
        Car().BuildVehicleMaterialsRemap();
        remap_.clear();
        for (u32 id = 0; id < EPlugSurfaceMaterialId_Count; ++id) {
            remap_.push_back(Car().MaterialRemapAt(id));
        }
    }

    // The result points into materials_ and remap_, so it is good until the next RandomMaterials
    // call refills them. An empty set gives a material count of 0 beside a full remap.
    kernels::VehicleMaterialTables Tables() const
    {
        return {materials_.data(), static_cast<u32>(materials_.size()), remap_.data(),
                static_cast<u32>(remap_.size())};
    }

    // Each wheel touching or not, on one of the surfaces, and perhaps killing the side speed.
    CudaVehicleState RandomWheels()
    {
        CudaVehicleState candidate;
        candidate.wheels.count = Car().WheelGetCount();
        for (u32 w = 0; w < Car().WheelGetCount(); ++w) {
            // A reference to the car's live wheel: the draws land in the car first, and the
            // candidate then takes the complete realTimeState, including members not drawn here.
            CSceneVehicleCar::SSimulationWheel& wheel = Access::WheelAt(Car(), w);
            wheel.realTimeState.contactPresent = draw_.Chance(0.6);
            // The same range of ids as in RandomMaterials, so a wheel can stand on a surface with
            // or without a material.
            wheel.realTimeState.contactMaterial = static_cast<EPlugSurfaceMaterialId>(draw_.Below(6));
            wheel.killsLateralSpeedOnContact = draw_.Chance(0.3);
            candidate.wheels.values[w].realTime = wheel.realTimeState;
            candidate.wheels.values[w].killsLateralSpeedOnContact = wheel.killsLateralSpeedOnContact;
        }
        return candidate;
    }

    vehicletest::CarOnGroundScene scene_;
    Draw draw_{std::mt19937(59)};
    std::vector<CMwNodRef<CSceneVehicleMaterialContainer>> containers_;
    std::vector<VehicleMaterialDefinition> materials_;
    std::vector<u32> remap_;
};

TEST_F(VehicleGroundTest, TheGroundMaterialAndTheContactSummariesEqualTheReference)
{
    int averaged = 0;
    for (int i = 0; i < 3000; ++i) {
        // A set serves 20 draws, which makes 150 sets in 3000 iterations. The first is drawn at i
        // = 0, so the tables are filled before they are used.
        if (i % 20 == 0) {
            RandomMaterials();
        }
        CudaVehicleState candidate = RandomWheels();
        kernels::VehicleMaterialValues expected;
        int hasMaterial = 0;
        Access::GroundMaterialVals(Car(), expected, hasMaterial);
        const kernels::GroundMaterial ground = kernels::GroundMaterialValues(candidate, Tables());
        ASSERT_TRUE(SameValues(ground.values, expected)) << i;
        ASSERT_EQ(ground.present, hasMaterial != 0) << i;
        // Wheels out of contact are looked up too, since the kernel's lookup takes the surface id
        // and not the contact flag.
        for (u32 w = 0; w < candidate.wheels.count; ++w) {
            const EPlugSurfaceMaterialId id = candidate.wheels.values[w].realTime.contactMaterial;
            ASSERT_TRUE(SameValues(kernels::MaterialValuesFor(Tables(), id),
                                   Access::WheelMaterialVals(Car(), Access::WheelAt(Car(), w))));
        }

        int sideSpeedKill = 0;
        const int anyContact = Access::ScanSideSpeedKill(Car(), sideSpeedKill);
        const kernels::WheelContactSummary summary = kernels::SummarizeWheelContacts(candidate);
        ASSERT_EQ(summary.anyContact, anyContact != 0);
        ASSERT_EQ(summary.sideSpeedKill, sideSpeedKill != 0);

        // engine refers to the car's own record, so after the reference update it holds the
        // expected result. The candidate's copy has to be made before that update.
        CSceneVehicleCar::SEngine& engine = Access::Engine(Car());
        engine.lowSpeedFeedbackForce = draw_.Uniform(-1.0f, 1.0f);
        engine.lowSpeedFeedbackGateScale = draw_.Uniform(0.0f, 2.0f);
        engine.lowSpeedFeedbackFrictionScale = draw_.Uniform(0.0f, 2.0f);
        Access::Controls(Car()).lowSpeedGateB = draw_.Uniform(0.0f, 1.0f);
        scene_.Tuning().lowSpeedFrictionMagnitude = draw_.Uniform(0.0f, 3.0f);
        candidate.engine = engine;
        candidate.controls = Access::Controls(Car());
        CudaVehicleTuning tuning;
        tuning.lowSpeedFrictionMagnitude = scene_.Tuning().lowSpeedFrictionMagnitude;
        Access::UpdateLowSpeedFeedback(Car(), anyContact);
        kernels::UpdateLowSpeedFeedback(candidate, tuning, summary.anyContact);
        ASSERT_EQ(std::memcmp(&candidate.engine, &engine, sizeof(engine)), 0) << i;
        // Counts draws in which the reference found a material and the set is not empty. About one
        // set in five is empty, so the bound below asks for a third of the draws rather than
        // nearly all.
        averaged += hasMaterial != 0 && !materials_.empty() ? 1 : 0;
    }
    EXPECT_GT(averaged, 1000);
}

TEST_F(VehicleGroundTest, TheSlopeAdherenceAndTheSteerYawEqualTheReference)
{
    CudaVehicleTuning tuning;
    int ramped = 0;
    for (int i = 0; i < 5000; ++i) {
        ReplayVehicleTuningBodyAirResponse& air = tuning.bodyAirResponse;
        air.slopeAdherence1Min = draw_.Uniform(0.0f, 0.7f);
        air.slopeAdherence1Max = air.slopeAdherence1Min + draw_.Uniform(0.0f, 0.5f);
        air.slopeAdherence2Min = draw_.Uniform(0.0f, 0.7f);
        // The second range is 0.3 wide, or in about a tenth of the draws has no width: a minimum
        // of 0.4 gives a maximum of 0.7 or 0.4, the latter leaving no span between the limits.
        air.slopeAdherence2Max = draw_.Chance(0.1) ? air.slopeAdherence2Min : air.slopeAdherence2Min + 0.3f;
        CSceneVehicleCarTuning& reference = scene_.Tuning();
        reference.bodyAirResponse.slopeAdherence1Min = air.slopeAdherence1Min;
        reference.bodyAirResponse.slopeAdherence1Max = air.slopeAdherence1Max;
        reference.bodyAirResponse.slopeAdherence2Min = air.slopeAdherence2Min;
        reference.bodyAirResponse.slopeAdherence2Max = air.slopeAdherence2Max;

        // Forces from straight down to sideways, and too short to count.
        const float scale = draw_.Chance(0.05) ? 1.0e-6f : draw_.Uniform(1.0f, 3.0e4f);
        // y is zero or negative, so the force does not point up. With the small scale its length
        // stays below about 1.8e-6, against components of up to 3.0e4 otherwise.
        const GmVec3 force{draw_.Uniform(-1.0f, 1.0f) * scale, -draw_.Uniform(0.0f, 1.0f) * scale,
                           draw_.Uniform(-1.0f, 1.0f) * scale};
        // Both sides start from 1, so a path that returns without writing its outputs still
        // compares defined values.
        float expectedFirst = 1.0f;
        float expectedSecond = 1.0f;
        Access::SlopeAdherence(Car(), force, expectedFirst, expectedSecond);
        float first = 1.0f;
        float second = 1.0f;
        kernels::SlopeAdherence(tuning, force, first, second);
        ASSERT_TRUE(SameBits(first, expectedFirst)) << i;
        ASSERT_TRUE(SameBits(second, expectedSecond)) << i;
        // Counts results strictly between 0 and 1; agreement on the end values alone would say
        // little about the range between them.
        ramped += first > 0.0f && first < 1.0f ? 1 : 0;

        // A zero base and a zero forward speed each come up in about a tenth of the draws, so both
        // together in about 50 of 5000.
        tuning.visual.wheelSpeedBase = draw_.Chance(0.1) ? 0.0f : draw_.Uniform(0.5f, 2.0f);
        tuning.visual.wheelSpeedScale = draw_.Uniform(0.0f, 0.2f);
        reference.visual.wheelSpeedBase = tuning.visual.wheelSpeedBase;
        reference.visual.wheelSpeedScale = tuning.visual.wheelSpeedScale;
        Access::Controls(Car()).currentSteering = draw_.Uniform(-1.0f, 1.0f);
        CudaVehicleState candidate;
        candidate.controls = Access::Controls(Car());
        const GmVec3 speed{draw_.Uniform(-5.0f, 5.0f), 0.0f, draw_.Chance(0.1) ? 0.0f : draw_.Uniform(-90.0f, 90.0f)};
        // The kernel gets the z component alone while the reference gets the vector. x is drawn as
        // well, so a reference result that depended on it would show as a mismatch.
        ASSERT_TRUE(SameBits(kernels::VisualSteerYaw(candidate, tuning, speed.z),
                             Access::VisualSteerYaw(Car(), reference, speed)))
            << i;
    }
    EXPECT_GT(ramped, 500);
}

// The body's parameters after the car set them for ground contact or flight,
// from drawn physical parameters.
TEST_F(VehicleGroundTest, TheBodyParametersForGroundContactEqualTheReferences)
{
    CPlugSolid& solid = Access::Solid(Car());
    CHmsDyna& dyna = *Car().HmsItem()->CorpusAt(0)->Dynamics();
    CudaVehicleTuning tuning;
    for (int i = 0; i < 200; ++i) {
        // physical refers to the solid's own parameters, so writing here sets the reference car's
        // input, and the comparison at the end reads whatever the car's step left there.
        CPlugPhysicalParameters& physical = solid.Physical().Parameters();
        physical.mass = draw_.Uniform(500.0f, 2000.0f);
        physical.impulseInertia.SetDiagonal(draw_.Uniform(0.1f, 2.0f), draw_.Uniform(0.1f, 2.0f), 1.0f);
        physical.physicalResponseCoefA = draw_.Uniform(0.0f, 2.0f);
        physical.physicalResponseCoefB = draw_.Uniform(0.0f, 2.0f);
        physical.localCenterOfMass = {0.0f, draw_.Uniform(-0.5f, 0.5f), 0.1f};
        ReplayVehicleTuningBodyAirResponse& air = tuning.bodyAirResponse;
        air.groundedSolidFeedback1 = draw_.Uniform(0.5f, 2.0f);
        air.airborneSolidFeedback1 = draw_.Uniform(0.5f, 2.0f);
        air.airborneSolidFeedback0 = draw_.Uniform(0.0f, 1.0f);
        CSceneVehicleCarTuning& reference = scene_.Tuning();
        reference.bodyAirResponse.groundedSolidFeedback1 = air.groundedSolidFeedback1;
        reference.bodyAirResponse.airborneSolidFeedback1 = air.airborneSolidFeedback1;
        reference.bodyAirResponse.airborneSolidFeedback0 = air.airborneSolidFeedback0;
        CudaDynamicBodyState body;
        // Both copies are taken before the car's step. The dyna's parameters carry over from the
        // previous iteration, so the candidate starts from them afresh.
        body.physicalParameters = physical;
        body.parameters = dyna.Parameters();

        const bool grounded = draw_.Chance(0.5);
        Access::UpdateDynaParamsForGroundContact(Car(), grounded ? 1 : 0);
        kernels::UpdateBodyForGroundContact(body, tuning, grounded);
        ASSERT_EQ(std::memcmp(&body.physicalParameters, &physical, sizeof(physical)), 0) << i;
        // The whole record is compared, so a member that one side changes and the other leaves
        // alone fails as well.
        ASSERT_EQ(std::memcmp(&body.parameters, &dyna.Parameters(), sizeof(body.parameters)), 0) << i;
    }
}

}  // namespace vehicle_ground_test
