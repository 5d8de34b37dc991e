/*
 * Checks that the kernels' pass over the wheels makes the same fake ground contacts as the car's.
 * Random materials, texture, wheel states and body motion are installed in the car and mirrored in
 * kernel tables; the kernel pass then reports its contacts through a callback, and these are
 * replayed on the car from the state it had before its own pass. A second test drives the kernel
 * alone to show that a wheel on a smooth material ends the pass.
 */
#include "simulation/gpu_kernels/VehicleFakeContacts.h"

#include "engine/game/vehicle_definition/VehicleMaterialSetDefinition.h"
#include "engine/physics/collision/CHmsPhysicalContact.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItem.h"
#include "simulation/gpu_kernels/KernelTestDraws.h"
#include "simulation/gpu_kernels/VehicleReferenceAccess.h"
#include "simulation/runtime/vehicle_assembly/ReplayVehicleMaterials.h"
#include "support/vehicle/CarOnGroundScene.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace vehicle_fake_contacts_test {

using gpu_kernels_test::Draw;
using gpu_kernels_test::SameBytes;

using namespace vantorel::simulation;
namespace kernels = vantorel::simulation::gpu_kernels;
using Access = CudaVehicleCpuReferenceAccess;

// A contact with the wheel it was made for. The records are kept in the order the kernel reports
// them and are replayed in that order, since absorbing one changes the state the next one meets.
struct RecordedContact {
    u32 wheel = 0;
    kernels::FakeGroundContact contact;
};

// The reference car makes its fake contacts and absorbs them at once; the
// kernels hand theirs to the wheel's contact handler. Both are compared by
// giving the kernels' contacts, one by one, to the reference car's own
// handler from the same state: in the impulse wheel-force mode every bump's
// speed shows in the body's speeds, so equal states mean equal contacts.
class VehicleFakeContactsTest : public ::testing::Test {
protected:
    // The position in this list is also the index in definition_.materials: concrete 0, dirt 1,
    // grass 2, asphalt 3. The smooth-wheel test relies on concrete being at 0.
    static constexpr u32 MaterialIds[] = {EPlugSurfaceMaterialId_Concrete, EPlugSurfaceMaterialId_Dirt,
                                          EPlugSurfaceMaterialId_Grass, EPlugSurfaceMaterialId_Asphalt};

    void SetUp() override
    {
        scene_.MakeDrivable(CSceneVehicleCarHandlingModel_SlipResponse);
        CSceneVehicleCarTuningContactResponse& response = scene_.Tuning().contactResponse;
        // The impulse factors must not be zero, or a bump would leave no trace in the body's
        // speeds and the comparison would prove nothing.
        response.wheelContactImpulseOther = 0.2f;
        response.wheelContactImpulseMetal = 0.3f;
        // The limit is given squared: 1.0e6 is a speed of 1000, far above the speeds drawn in
        // RandomState.
        response.pointImpulseLinearSpeedGrowthLimitSq = 1.0e6f;
    }

    CSceneVehicleCar& Car() { return scene_.Car(); }
    CHmsDyna& Dyna() { return *Car().HmsItem()->CorpusAt(0)->Dynamics(); }

    // Dirt and grass bumpy, concrete and asphalt smooth now and then; a
    // texture with blank texels, or none at all.
    void RandomMaterials()
    {
        // Starts from an empty definition, so a round without a texture does not keep the one from
        // the round before.
        definition_ = {};
        for (const u32 id : MaterialIds) {
            VehicleMaterialDefinition material;
            material.naturalId = id;
            material.blendableValues = {1.0f, 1.0f, 1.0f, 1.0f};
            material.fakeContactPeriodX = draw_.Uniform(0.5f, 6.0f);
            material.fakeContactPeriodZ = draw_.Uniform(0.5f, 6.0f);
            material.fakeContactSpeedScale = draw_.Uniform(0.0f, 2.0f);
            material.fakeContactDepthMax = draw_.Uniform(0.0f, 3.0f);
            material.feedbackSpeedDivisor = 10.0f;
            // Dirt and grass settle the condition before the draw is reached, so a random number
            // is used up just for concrete and asphalt.
            material.usesFakeContactTexture =
                id == EPlugSurfaceMaterialId_Dirt || id == EPlugSurfaceMaterialId_Grass || draw_.Chance(0.15);
            definition_.materials.push_back(material);
        }
        // Ids that are not in MaterialIds map to index 0, the concrete entry, so a lookup by
        // natural id stays within the table. The loop then sets the four known ones, for example
        // dirt to 1 and asphalt to 3.
        definition_.materialIndexByNaturalId.assign(EPlugSurfaceMaterialId_Count, 0u);
        for (u32 i = 0; i < 4; ++i) {
            definition_.materialIndexByNaturalId[MaterialIds[i]] = i;
        }
        if (!draw_.Chance(0.05)) {
            VehicleFakeContactTextureDefinition texture;
            texture.rgbPixels.resize(VehicleFakeContactTexturePixelBytes);
            for (u8& byte : texture.rgbPixels) {
                byte = draw_.Chance(0.2) ? 0 : static_cast<u8>(draw_.Below(256));
            }
            definition_.fakeContactTexture = std::move(texture);
        }
        installed_.Install(Car(), definition_);
        // The tables and the texture hold bare pointers into definition_. They stay valid until
        // the next call replaces its vectors, so they are rebuilt here together with it.
        tables_ = {definition_.materials.data(), static_cast<u32>(definition_.materials.size()),
                   definition_.materialIndexByNaturalId.data(),
                   static_cast<u32>(definition_.materialIndexByNaturalId.size())};
        // Cleared first, so that without a texture no pointer to the previous round's pixels is
        // left.
        texture_ = {};
        if (definition_.fakeContactTexture) {
            texture_ = {definition_.fakeContactTexture->rgbPixels.data(), VehicleFakeContactTextureWidth,
                        VehicleFakeContactTextureHeight};
        }
    }

    void RandomState()
    {
        for (u32 w = 0; w < Car().WheelGetCount(); ++w) {
            CSceneVehicleCar::SSimulationWheel::SRealTimeState& state = Access::WheelAt(Car(), w).realTimeState;
            state.contactPresent = draw_.Chance(0.8);
            state.contactMaterial = static_cast<EPlugSurfaceMaterialId>(MaterialIds[draw_.Below(4)]);
            // Zero samples is among the draws, so a wheel with nothing to average over is covered
            // as well.
            state.contactNormalSampleCount = draw_.Below(3);
            state.accumulatedContactNormal = {0.0f, draw_.Uniform(0.0f, 2.0f), 0.0f};
        }
        CHmsDyna::RuntimeClone clone = Dyna().CaptureRuntimeClone();
        GmQuat q{1.0f, draw_.Uniform(-0.2f, 0.2f), draw_.Uniform(-1.0f, 1.0f), draw_.Uniform(-0.2f, 0.2f)};
        q.Normalize();
        clone.currentState.rotation.Set(q);
        clone.currentState.position = draw_.Vector(200.0f);
        // Half the rounds draw from a small speed range and half from a large one, so slow bodies
        // are well represented.
        clone.currentState.linearSpeed = draw_.Vector(draw_.Chance(0.5) ? 3.0f : 80.0f);
        clone.currentState.angularSpeed = draw_.Vector(2.0f);
        ASSERT_TRUE(Dyna().PrepareRuntimeCloneRestore(clone));
        Dyna().RestoreRuntimeClone(clone);
    }

    // Copies the rest poses and the contact states of the car's wheels. It must be called after
    // RandomState and before the reference pass, which would otherwise already have changed them.
    CudaVehicleState CandidateCar()
    {
        CudaVehicleState car;
        car.wheels.count = Car().WheelGetCount();
        for (u32 w = 0; w < car.wheels.count; ++w) {
            car.wheels.values[w].restPose = Access::WheelAt(Car(), w).surfaceHandler.RestPose();
            car.wheels.values[w].realTime = Access::WheelAt(Car(), w).realTimeState;
        }
        return car;
    }

    vehicletest::CarOnGroundScene scene_;
    Draw draw_{std::mt19937(5959)};
    VehicleMaterialSetDefinition definition_;
    ReplayVehicleMaterials installed_;
    kernels::VehicleMaterialTables tables_;
    kernels::FakeContactTexture texture_;
};

// A round goes: save car and body, let the kernel record its contacts, let the car run its own
// pass and keep the outcome, go back to the saved state, replay the recorded contacts, compare.
TEST_F(VehicleFakeContactsTest, TheKernelsBumpsAreTheReferenceCarsBumps)
{
    int bumps = 0;
    int passesEnded = 0;
    for (int i = 0; i < 2500; ++i) {
        RandomMaterials();
        RandomState();
        scene_.Tuning().wheelForceMode = draw_.Chance(0.8) ? CSceneVehicleCarWheelForceMode_FollowAbsorbWithImpulse
                                                           : CSceneVehicleCarWheelForceMode_DirectSpring;
        // Both snapshots are needed, because absorbing a contact can change the wheels and
        // accumulators of the car as well as the speeds of the body.
        const CSceneVehicleCar::RuntimeClone car = Car().CaptureRuntimeClone();
        const CHmsDyna::RuntimeClone dyna = Dyna().CaptureRuntimeClone();
        CudaVehicleState candidate = CandidateCar();
        CudaDynamicBodyState body;
        body.current = Dyna().CurrentState();
        std::vector<RecordedContact> recorded;
        // The kernel works on its own copies and reports through the callback, so running it first
        // leaves the car untouched for the reference pass.
        kernels::CreateFakeContacts(candidate, body, tables_, texture_,
                                    [&](u32 wheel, const kernels::FakeGroundContact& contact) {
                                        recorded.push_back({wheel, contact});
                                    });

        Access::CreateFakeContacts(Car());
        const CSceneVehicleCar::RuntimeClone expectedCar = Car().CaptureRuntimeClone();
        const CHmsDyna::CHmsStateDyna expectedBody = Dyna().CurrentState();

        // Without going back, the replayed bumps would come on top of those the reference has just
        // absorbed.
        Car().RestoreRuntimeClone(car);
        ASSERT_TRUE(Dyna().PrepareRuntimeCloneRestore(dyna));
        Dyna().RestoreRuntimeClone(dyna);
        for (const RecordedContact& r : recorded) {
            CHmsPhysicalContact contact;
            // The recorded contact supplies the point, the relative speed and the peer material;
            // own material and normal are filled in here and have to agree with what the reference
            // pass gives its fake contacts.
            contact.ownMaterial = EPlugSurfaceMaterialId_Concrete;
            contact.localImpulseNormal = {0.0f, 1.0f, 0.0f};
            contact.localContactPoint = r.contact.localContactPoint;
            contact.localRelativeSpeed = r.contact.localRelativeSpeed;
            contact.peerMaterial = static_cast<EPlugSurfaceMaterialId>(r.contact.peerMaterial);
            Access::WheelAbsorbContact(Car(), r.wheel, contact);
        }
        for (u32 w = 0; w < Car().WheelGetCount(); ++w) {
            ASSERT_TRUE(SameBytes(Access::WheelAt(Car(), w).realTimeState, expectedCar.wheels[w].realTimeState))
                << i << " wheel " << w;
        }
        ASSERT_TRUE(SameBytes(Dyna().CurrentState(), expectedBody)) << i;
        ASSERT_TRUE(SameBytes(Access::Accumulators(Car()), expectedCar.forceAccumulators)) << i;

        bumps += static_cast<int>(recorded.size());
        // True once some touching wheel stands on a material without the texture, which is what
        // cuts a pass short. The material is found in two steps, from natural id to index to
        // entry.
        bool ended = false;
        for (u32 w = 0; w < candidate.wheels.count; ++w) {
            const auto& state = candidate.wheels.values[w].realTime;
            ended = ended || (state.contactPresent && !definition_.materials[definition_.materialIndexByNaturalId
                                                                                  [state.contactMaterial]]
                                                           .usesFakeContactTexture);
        }
        passesEnded += ended ? 1 : 0;
    }
    // Equal results would mean little if hardly a bump was made or hardly a pass cut short, so
    // both must have happened often enough over the 2500 rounds.
    EXPECT_GT(bumps, 2000);
    EXPECT_GT(passesEnded, 600);
}

// A wheel in the air, or one on a material without the texture, gets no
// bump; the smooth wheel stops the wheels after it.
TEST_F(VehicleFakeContactsTest, ASmoothWheelEndsThePass)
{
    RandomMaterials();
    CudaVehicleState car;
    car.wheels.count = 3;
    for (u32 w = 0; w < 3; ++w) {
        car.wheels.values[w].realTime.contactPresent = true;
        car.wheels.values[w].realTime.contactMaterial = EPlugSurfaceMaterialId_Dirt;
    }
    // The middle wheel becomes the smooth one while wheel 2 stays on dirt, so a pass that went on
    // after wheel 1 could still give wheel 2 a bump.
    car.wheels.values[1].realTime.contactMaterial = EPlugSurfaceMaterialId_Concrete;
    // Entry 0 is concrete. tables_ points at this same storage, so the kernel sees the change
    // without the tables being rebuilt.
    definition_.materials[0].usesFakeContactTexture = false;
    CudaDynamicBodyState body;
    body.current.rotation.SetIdentity();
    body.current.linearSpeed = {0.0f, 0.0f, 10.0f};
    std::vector<u32> wheels;
    kernels::CreateFakeContacts(car, body, tables_, texture_,
                                [&](u32 wheel, const kernels::FakeGroundContact&) { wheels.push_back(wheel); });
    // At most one and not exactly one: wheel 0 is on dirt but may get no bump, as the random
    // material set can come without a texture.
    EXPECT_LE(wheels.size(), 1u);
    for (const u32 w : wheels) {
        EXPECT_EQ(w, 0u);
    }
}

}  // namespace vehicle_fake_contacts_test
