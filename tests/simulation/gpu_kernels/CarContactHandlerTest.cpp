/*
 * Draws random contacts, gives each to the reference car's AbsorbContact and to the kernels'
 * AbsorbCarContact, and requires the same bytes from both. Each draw sets the same tuning on both
 * sides, puts the body back to a captured start with new speeds, and builds one contact in two
 * forms. CopyCar takes the car's records before the reference handler runs, for the kernel to work
 * on, and again after it, as the expected result. Only the body is put back between draws, so the
 * car's contact records, air control and force accumulators carry over from one draw to the next.
 */
#include "simulation/gpu_kernels/CarContactHandler.h"

#include "engine/physics/collision/CHmsPhysicalContact.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "simulation/gpu_kernels/KernelTestDraws.h"
#include "simulation/gpu_kernels/VehicleReferenceAccess.h"
#include "support/physics/RigidBodyScene.h"
#include "support/vehicle/CarOnGroundScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

namespace car_contact_handler_test {

using gpu_kernels_test::Draw;
using gpu_kernels_test::SameBytes;

using namespace vantorel::simulation;
namespace kernels = vantorel::simulation::gpu_kernels;
using Access = CudaVehicleCpuReferenceAccess;

// The reference car's records as the candidate's record carries them.
void CopyCar(CSceneVehicleCar& car, const CHmsDyna& dyna, CudaVehicleState& vehicle, CudaDynamicBodyState& body)
{
    // Only the fields assigned in this function are taken over; the rest of both records stays as
    // the caller made it. A comparison of any other field would say nothing about the car.
    vehicle.contacts = Access::Contacts(car);
    vehicle.airControl = Access::AirControl(car);
    vehicle.forceAccumulators = Access::Accumulators(car);
    vehicle.wheels.count = car.WheelGetCount();
    for (u32 w = 0; w < car.WheelGetCount(); ++w) {
        const Access::Wheel& wheel = Access::WheelAt(car, w);
        vehicle.wheels.values[w].realTime = wheel.realTimeState;
        vehicle.wheels.values[w].axle = static_cast<u32>(wheel.axle);
        vehicle.wheels.values[w].currentPose = wheel.surfaceHandler.CurrentPose();
    }
    body.current = dyna.CurrentState();
    body.parameters = dyna.Parameters();
    body.physicalParameters = Access::Solid(car).Physical().Parameters();
    body.dynamicType = dyna.DynamicType();
}

EPlugSurfaceMaterialId DrawMaterial(Draw& draw)
{
    const EPlugSurfaceMaterialId materials[] = {EPlugSurfaceMaterialId_Concrete, EPlugSurfaceMaterialId_Metal,
                                                EPlugSurfaceMaterialId_Grass,    EPlugSurfaceMaterialId_Water,
                                                EPlugSurfaceMaterialId_GolfBall, EPlugSurfaceMaterialId_Turbo};
    // The bound has to follow the table's length: a smaller one leaves the last materials undrawn,
    // a larger one reads past the end.
    return materials[draw.Below(6)];
}

// A normal mostly up or down, sometimes leaning sideways past the wheels'
// limit.
GmVec3 DrawNormal(Draw& draw)
{
    // Seven draws in ten take y from 0.1 to 1, the rest from -1 to 0.3. The flattest of the first
    // kind, {0.9, 0.1, 0.5}, has a squared length of 1.07 and so a y of about 0.097 once scaled to
    // unit length.
    GmVec3 n{draw.Uniform(-0.9f, 0.9f), draw.Chance(0.7) ? draw.Uniform(0.1f, 1.0f) : draw.Uniform(-1.0f, 0.3f),
             draw.Uniform(-0.5f, 0.5f)};
    return GmMath::Scale(n, 1.0f / GmMath::Sqrt(GmMath::LengthSquared(n)));
}

// Contacts on each wheel and on the body, against a peer or none, in every
// wheel-force mode and handling model, through the reference car's handler
// and the kernels'.
TEST(CarContactHandler, DrawnContactsChangeTheCarAsTheReferenceHandlerDoes)
{
    vehicletest::CarOnGroundScene scene;
    scene.MakeDrivable(CSceneVehicleCarHandlingModel_SlipResponse);
    CSceneVehicleCar& car = scene.Car();
    CSceneVehicleCarTuning& reference = scene.Tuning();
    CHmsDyna& dyna = *car.HmsItem()->CorpusAt(0)->Dynamics();
    // The loops below count to a fixed 4, and a drawn number under 4 is used as a wheel index.
    ASSERT_EQ(car.WheelGetCount(), 4u);
    for (u32 w = 0; w < 4; ++w) {
        ASSERT_NE(Access::WheelAt(car, w).surfaceHandler.Tree(), nullptr);
    }
    // This tree belongs to no wheel, so a contact that names it counts as one on the body.
    const auto bodyTree = std::make_unique<CPlugTree>();
    physicstest::StaticBody peer;

    // The fixed seed makes the draws repeat, so the draw number in a failure message leads back to
    // the same contact.
    Draw draw{std::mt19937(59)};
    const CSceneVehicleCarWheelForceMode modes[] = {CSceneVehicleCarWheelForceMode_DirectSpring,
                                                    CSceneVehicleCarWheelForceMode_FollowAbsorb,
                                                    CSceneVehicleCarWheelForceMode_FollowAbsorbWithImpulse};
    const CSceneVehicleCarHandlingModel models[] = {CSceneVehicleCarHandlingModel_SlipResponse,
                                                    CSceneVehicleCarHandlingModel_GearedDrive,
                                                    CSceneVehicleCarHandlingModel_Lateral};
    // Taken once before the loop: each draw starts from this copy and changes only the two speeds,
    // so velocities don't build up over 4000 contacts.
    const CHmsDyna::RuntimeClone start = dyna.CaptureRuntimeClone();
    u32 impulses = 0;
    for (int i = 0; i < 4000; ++i) {
        const std::string where = "draw " + std::to_string(i);
        CudaVehicleTuning tuning;
        reference.wheelForceMode = modes[draw.Below(3)];
        reference.handlingModel = models[draw.Below(3)];
        tuning.wheelForceMode = reference.wheelForceMode;
        tuning.handlingModel = reference.handlingModel;
        CSceneVehicleCarTuningContactResponse& response = reference.contactResponse;
        response.bodyContactTangentLimitOther = draw.Uniform(0.0f, 1.0f);
        response.bodyContactTangentLimitMetal = draw.Uniform(0.0f, 1.0f);
        response.bodyContactImpulseMetal = draw.Uniform(0.0f, 1.0f);
        response.bodyContactImpulseOther = draw.Uniform(0.0f, 1.0f);
        response.wheelContactImpulseOther = draw.Uniform(0.0f, 1.0f);
        response.wheelContactImpulseMetal = draw.Uniform(0.0f, 1.0f);
        response.pointImpulseAngularYScale = draw.Uniform(0.0f, 2.0f);
        response.pointImpulseAngularScale = draw.Uniform(0.0f, 2.0f);
        response.pointImpulseAngularSpeedMax = draw.Uniform(0.5f, 20.0f);
        response.pointImpulseLinearSpeedGrowthLimitSq = draw.Chance(0.2) ? 0.01f : 10000.0f;
        // The two sides have separate tuning types, so the values are copied field by field. A
        // field newly drawn above must be copied here too, or the handlers run on different
        // tuning.
        ReplayVehicleTuningContactResponse& gpu = tuning.contactResponse;
        gpu.bodyContactTangentLimitOther = response.bodyContactTangentLimitOther;
        gpu.bodyContactTangentLimitMetal = response.bodyContactTangentLimitMetal;
        gpu.bodyContactImpulseMetal = response.bodyContactImpulseMetal;
        gpu.bodyContactImpulseOther = response.bodyContactImpulseOther;
        gpu.wheelContactImpulseOther = response.wheelContactImpulseOther;
        gpu.wheelContactImpulseMetal = response.wheelContactImpulseMetal;
        gpu.pointImpulseAngularYScale = response.pointImpulseAngularYScale;
        gpu.pointImpulseAngularScale = response.pointImpulseAngularScale;
        gpu.pointImpulseAngularSpeedMax = response.pointImpulseAngularSpeedMax;
        gpu.pointImpulseLinearSpeedGrowthLimitSq = response.pointImpulseLinearSpeedGrowthLimitSq;
        // The wheel's damperAbsorb is drawn below from -0.1 to 0.4, so it can fall on either side
        // of this maximum, which is itself negative in one draw out of five.
        reference.suspension.damperModulationMaxAbsorb = draw.Chance(0.2) ? -1.0f : draw.Uniform(0.0f, 0.3f);
        tuning.suspension.damperModulationMaxAbsorb = reference.suspension.damperModulationMaxAbsorb;

        // 0 to 3 name a wheel, 4 and 5 both mean the body, so about a third of the contacts strike
        // the body.
        const u32 wheel = draw.Below(6);
        if (wheel < 4) {
            Access::Wheel& w = Access::WheelAt(car, wheel);
            // Only the struck wheel is drawn anew; the other three keep what earlier draws left in
            // them.
            w.realTimeState.damperAbsorb = draw.Uniform(-0.1f, 0.4f);
            w.realTimeState.maxReplacementY = draw.Chance(0.5) ? 0.0f : draw.Uniform(0.0f, 0.2f);
        }
        CHmsDyna::RuntimeClone moving = start;
        moving.currentState.linearSpeed = draw.Vector(30.0f);
        moving.currentState.angularSpeed = draw.Vector(3.0f);
        ASSERT_TRUE(dyna.PrepareRuntimeCloneRestore(moving));
        dyna.RestoreRuntimeClone(moving);
        GmIso4 peerLocation;
        peerLocation.rotation = draw.Matrix(1.0f);
        peerLocation.translation = draw.Vector(10.0f);
        peer.corpus.SetLocation(peerLocation);
        const bool hasPeer = draw.Chance(0.7);

        CHmsPhysicalContact contact;
        contact.contactTree = wheel < 4 ? Access::WheelAt(car, wheel).surfaceHandler.Tree() : bodyTree.get();
        contact.peer = hasPeer ? &peer.corpus : nullptr;
        contact.peerMaterial = DrawMaterial(draw);
        contact.localImpulseNormal = DrawNormal(draw);
        contact.localContactPoint = draw.Vector(2.0f);
        // One draw in ten has almost no relative speed, which tries the handlers where a direction
        // taken from that speed is barely defined.
        contact.localRelativeSpeed = draw.Vector(draw.Chance(0.1) ? 1.0e-7f : 20.0f);
        contact.replacement = draw.Vector(0.2f);
        contact.accepted = true;

        kernels::CarContact gpuContact;
        gpuContact.wheelIndex = wheel < 4 ? wheel : kernels::NoContactWheel;
        gpuContact.peerMaterial = contact.peerMaterial;
        gpuContact.localImpulseNormal = contact.localImpulseNormal;
        gpuContact.localContactPoint = contact.localContactPoint;
        gpuContact.localRelativeSpeed = contact.localRelativeSpeed;
        gpuContact.replacement = contact.replacement;
        gpuContact.accepted = true;
        gpuContact.hasPeer = hasPeer;
        // The kernels' contact holds the peer's z axis and id where the reference holds a pointer.
        // Both are filled in even without a peer, so hasPeer alone tells the two cases apart.
        gpuContact.peerZAxis = peerLocation.GetDir();
        gpuContact.peerCorpusId = peer.corpus.Id();

        CudaVehicleState vehicle;
        CudaDynamicBodyState body;
        // This copy must come before car.AbsorbContact, which changes the car in place; taken
        // later, the kernel would absorb the contact a second time.
        CopyCar(car, dyna, vehicle, body);
        kernels::AbsorbCarContact(vehicle, body, tuning, gpuContact);
        car.AbsorbContact(contact);
        CudaVehicleState expectedVehicle;
        CudaDynamicBodyState expectedBody;
        CopyCar(car, dyna, expectedVehicle, expectedBody);

        ASSERT_EQ(gpuContact.accepted, contact.accepted) << where;
        ASSERT_TRUE(SameBytes(gpuContact.replacement, contact.replacement)) << where;
        ASSERT_TRUE(SameBytes(vehicle.contacts, expectedVehicle.contacts)) << where;
        ASSERT_TRUE(SameBytes(vehicle.airControl, expectedVehicle.airControl)) << where;
        ASSERT_TRUE(SameBytes(vehicle.forceAccumulators, expectedVehicle.forceAccumulators)) << where;
        for (u32 w = 0; w < 4; ++w) {
            ASSERT_TRUE(SameBytes(vehicle.wheels.values[w].realTime, expectedVehicle.wheels.values[w].realTime))
                << where << ", wheel " << w;
        }
        ASSERT_TRUE(SameBytes(body.current, expectedBody.current)) << where;
        // Counts the draws in which the contact changed the linear speed, measured against the
        // speed the body was given for this draw.
        impulses += SameBytes(body.current.linearSpeed, moving.currentState.linearSpeed) ? 0u : 1u;
    }
    // Guards against a run in which both sides agree because neither does anything: more than 300
    // of the 4000 contacts must have moved the body.
    EXPECT_GT(impulses, 300u);
}

}  // namespace car_contact_handler_test
