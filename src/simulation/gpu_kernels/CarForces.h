#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/PhysicsTolerance.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuningModes.h"
#include "simulation/gpu_kernels/CarContactHandler.h"
#include "simulation/gpu_kernels/GearedDriveForces.h"
#include "simulation/gpu_kernels/RadiusSteeringForces.h"
#include "simulation/gpu_kernels/SlipResponseForces.h"
#include "simulation/gpu_kernels/StandardLateralForces.h"
#include "simulation/gpu_kernels/TuningCurves.h"
#include "simulation/gpu_kernels/VehicleAirControl.h"
#include "simulation/gpu_kernels/VehicleBodyForces.h"
#include "simulation/gpu_kernels/VehicleConstants.h"
#include "simulation/gpu_kernels/VehicleFakeContacts.h"
#include "simulation/gpu_kernels/VehicleFeedback.h"
#include "simulation/gpu_kernels/VehicleForceApplication.h"
#include "simulation/gpu_kernels/VehicleGround.h"
#include "simulation/gpu_kernels/VehiclePowertrain.h"
#include "simulation/gpu_kernels/VehicleTurbo.h"
#include "simulation/gpu_kernels/VehicleWater.h"
#include "simulation/gpu_kernels/VehicleWheels.h"
#include "simulation/gpu_kernels/WaterZone.h"
#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"
#include "simulation/gpu_layouts/CudaVehicleStateRecords.h"

// The forces of one (sub)step for the car's body, as the dynamic zone
// computes them: the force fields and the zone's damping, then the car's
// own force computation in the reference's order (the fake ground contacts,
// the wheels, engine and steering, the ground's values, the handling model
// with the water, the contacts' after-effects, the turbo and the feedback).
// Over the candidate's vehicle and body records and the session's facts.
namespace vantorel::simulation::gpu_kernels {

enum class CarForcesResult : u32 {
    Success = 0,
};

// What the force computation reads of the session besides the car's
// tuning, curves and materials.
struct CarForceFacts {
    VehicleForceFacts vehicle;
    const float* transmissionValues = nullptr;
    WaterZone water;
    FakeContactTexture fakeContactTexture;
    const CudaForceField* forceFields = nullptr;
    u32 forceFieldCount = 0;
    float zoneLinearDampingCoefficient = 1.0f;
    float zoneAngularDampingCoefficient = 1.0f;
};

namespace car_forces_detail {

// A field's acceleration at the position; false where it has none.
VANTOREL_HOST_DEVICE inline bool ForceFieldValue(const CudaForceField& field, const GmVec3& position, GmVec3& out)
{
    if (field.type == CudaForceFieldType::Uniform) {
        out = field.vector;
        return true;
    }
    if (field.type != CudaForceFieldType::Ball) {
        return false;
    }
    const GmVec3 d = GmMath::Subtract(field.vector, position);
    const float distanceSquared = (d.z * d.z + d.x * d.x) + d.y * d.y;
    // Strict on both sides: nothing on the sphere and nothing at the centre.
    if (!(field.radius * field.radius > distanceSquared)) {
        return false;
    }
    if (!(distanceSquared > PhysicsTolerance::ForceFieldDistanceSquared)) {
        return false;
    }
    const float k = (-field.strength) / distanceSquared;
    out = GmMath::Scale(d, k);
    return true;
}

VANTOREL_HOST_DEVICE inline GmVec3 LocalLinearSpeed(const CudaDynamicBodyState& body)
{
    return GmMath::TransformDirectionTranspose(body.current.rotation, body.current.linearSpeed);
}

VANTOREL_HOST_DEVICE inline bool HasWaterBox(const CudaVehicleState& car)
{
    return !(car.water.boxLocal.halfExtents.x < 0.0f);
}

VANTOREL_HOST_DEVICE inline bool IsGroundContact(const CudaVehicleState& car)
{
    for (u32 w = 0; w < car.wheels.count; ++w) {
        if (car.wheels.values[w].realTime.contactPresent) {
            return true;
        }
    }
    return false;
}

// Set through the car's frame as the engine sets them, so a zero keeps the
// signs of its rotated zeros.
VANTOREL_HOST_DEVICE inline void SetZeroDynamics(CudaDynamicBodyState& body)
{
    CHmsDyna::CHmsStateDyna& state = body.current;
    const GmVec3 zero{};
    state.linearSpeed = GmMath::TransformDirection(state.rotation, zero);
    state.angularSpeed = GmMath::TransformDirection(state.rotation, zero);
    state.force = GmMath::TransformDirection(state.rotation, zero);
    state.torque = GmMath::TransformDirection(state.rotation, zero);
}

// A bump of the ground texture goes to its wheel's own handler, as a
// contact from no peer with nothing to push out; the car's handler and its
// impact buckets never see it.
VANTOREL_HOST_DEVICE inline void AbsorbFakeGroundContact(CudaVehicleState& car, CudaDynamicBodyState& body,
                                                         const CudaVehicleTuning& tuning, u32 wheelIndex,
                                                         const FakeGroundContact& bump)
{
    CarContact contact;
    contact.wheelIndex = wheelIndex;
    contact.peerMaterial = static_cast<EPlugSurfaceMaterialId>(bump.peerMaterial);
    contact.localImpulseNormal = {0.0f, 1.0f, 0.0f};
    contact.localContactPoint = bump.localContactPoint;
    contact.localRelativeSpeed = bump.localRelativeSpeed;
    car_contact_handler_detail::AbsorbWheelContact(car, body, car.wheels.values[wheelIndex], tuning, contact);
}

// Wheel visuals, suspension, engine and steering over dt. The collision
// tree's bounds the engine refreshes here are the detection's to derive
// from the wheels' poses.
VANTOREL_SHARED_DEVICE_BODY VANTOREL_HOST_DEVICE inline void IntegrateVehicle(CudaVehicleState& car, const CudaDynamicBodyState& body,
                                                  const CarForceFacts& facts, float dt)
{
    const CudaVehicleTuning& tuning = *facts.vehicle.tuning;
    const float forward = LocalLinearSpeed(body).z;
    if (car.integration.updateWheelVisuals) {
        const float denominator = GmMath::Abs(forward) * tuning.visual.wheelSpeedScale + tuning.visual.wheelSpeedBase;
        for (u32 w = 0; w < car.wheels.count; ++w) {
            UpdateWheelVisualState(car.wheels.values[w], car.controls, car.gearedDrive, tuning,
                                   facts.vehicle.curveKeys, forward, dt, denominator);
        }
    }
    if (car.integration.integrateWheels) {
        for (u32 w = 0; w < car.wheels.count; ++w) {
            IntegrateSuspension(car.wheels.values[w], tuning, dt);
        }
    }
    if (car.integration.integrateEngine) {
        if (!car.controls.forcedLowSpeedFriction) {
            const float input = car.engine.useLowSpeedGateB ? car.controls.lowSpeedGateB : car.controls.lowSpeedGateA;
            IntegrateEngine(car, tuning, facts.transmissionValues, input, dt);
        } else {
            car.engine.engineInputMemory = 0.0f;
        }
    }
    UpdateCurrentSteering(car.controls, tuning, dt);
}

// The selected handling model's forces, its water included; returns the
// surface feedback. As in the engine, the standard body takes every value
// no other model claims.
VANTOREL_SHARED_DEVICE_BODY VANTOREL_HOST_DEVICE inline float ComputeHandlingForces(CudaVehicleState& car,
                                                                                    CudaDynamicBodyState& body,
                                                                                    const CarForceFacts& facts,
                                                                                    const VehicleForceRequest& request,
                                                                                    u32 tick, int& slipFlag)
{
    const CudaVehicleTuning& tuning = *facts.vehicle.tuning;
    switch (tuning.handlingModel) {
    case CSceneVehicleCarHandlingModel_RadiusSteering:
        return ComputeRadiusSteeringForces(car, body, facts.vehicle, request, slipFlag);
    case CSceneVehicleCarHandlingModel_GearedDrive:
        return ComputeGearedDriveForces(car, body, facts.vehicle, facts.water, request, tick, slipFlag);
    case CSceneVehicleCarHandlingModel_SlipResponse: {
        const bool waterActive =
            ApplyWaterForces(car, body, tuning, facts.vehicle.curveKeys, facts.water, request.currentForce);
        return ComputeSlipResponseForces(car, body, facts.vehicle, request, tick, waterActive, slipFlag);
    }
    default:
        return ComputeStandardLateralForces(car, body, facts.vehicle, request, slipFlag);
    }
}

}  // namespace car_forces_detail

// The car's integration prefix of its force computation over dt: the
// last step's feedback taken, a blocked car (or one without its water box)
// stopped, the fake ground contacts, then the wheels, engine and steering.
// False when the car's forces end there.
VANTOREL_HOST_DEVICE inline bool IntegrateCarForcesPrefix(CudaVehicleState& car, CudaDynamicBodyState& body,
                                                          const CarForceFacts& facts, float dt, GmVec3& savedForce,
                                                          GmVec3& savedImpulse)
{
    namespace d = car_forces_detail;
    const CudaVehicleTuning& tuning = *facts.vehicle.tuning;
    TakeAccumulatedFeedback(car, savedForce, savedImpulse);
    if (car.integration.speedBlocked || car.integration.speedBlockedSecondary || !d::HasWaterBox(car)) {
        d::SetZeroDynamics(body);
        return false;
    }
    CreateFakeContacts(car, body, facts.vehicle.materials, facts.fakeContactTexture,
                       [&](u32 wheel, const FakeGroundContact& bump) {
                           d::AbsorbFakeGroundContact(car, body, tuning, wheel, bump);
                       });
    d::IntegrateVehicle(car, body, facts, dt);
    return true;
}

// The car's own force computation (its force callback) over dt at the
// race clock's tick.
VANTOREL_HOST_DEVICE inline CarForcesResult ComputeCarForces(CudaVehicleState& car, CudaDynamicBodyState& body,
                                                             const CarForceFacts& facts, float dt, u32 tick)
{
    namespace d = car_forces_detail;
    const CudaVehicleTuning& tuning = *facts.vehicle.tuning;
    const CudaTuningCurveKey* keys = facts.vehicle.curveKeys;
    GmVec3 savedForce;
    GmVec3 savedImpulse;
    if (!IntegrateCarForcesPrefix(car, body, facts, dt, savedForce, savedImpulse)) {
        return CarForcesResult::Success;
    }

    const bool groundContact = d::IsGroundContact(car);
    UpdateBodyForGroundContact(body, tuning, groundContact);
    if (!car.integration.integrateWheels) {
        return CarForcesResult::Success;
    }

    VehicleForceRequest request;
    request.dt = dt;
    request.linearSpeed = d::LocalLinearSpeed(body);
    float surfaceFeedback = 0.0f;
    if (car.integration.zeroHorizontalSpeed) {
        request.linearSpeed.x = 0.0f;
        request.linearSpeed.z = 0.0f;
        SetVehicleLinearSpeed(body, request.linearSpeed);
    } else {
        request.angularSpeed = GmMath::TransformDirectionTranspose(body.current.rotation, body.current.angularSpeed);
        request.currentForce = LocalBodyForce(body);
        car.engine.lowSpeedFeedbackForce = 0.0f;
        ApplyFrictionForces(car, body, tuning, keys, request.linearSpeed, tick);
        ClampLinearSpeed(car, body, request.linearSpeed);
        const GroundMaterial ground = GroundMaterialValues(car, facts.vehicle.materials);
        request.materialVals = ground.values;
        request.hasGroundMaterial = ground.present;
        SlopeAdherence(tuning, request.currentForce, request.slopeAdherenceA, request.slopeAdherenceB);
        request.visualSteerYaw = VisualSteerYaw(car, tuning, request.linearSpeed.z);
        car.gearedDrive.localSpeed = request.linearSpeed;

        int slipFlag = 0;
        surfaceFeedback = d::ComputeHandlingForces(car, body, facts, request, tick, slipFlag);

        const WheelContactSummary contacts = SummarizeWheelContacts(car);
        UpdateLowSpeedFeedback(car, tuning, contacts.anyContact);
        KillSideSpeedForTaggedContact(body, tuning, contacts.sideSpeedKill, request.linearSpeed);
        // A tagged contact resets the air-control memory.
        ComputeAirControl(car, body, tuning, keys, request.angularSpeed, tick, groundContact, contacts.sideSpeedKill);
        ApplySpecialContactResponse(car, body, tuning, request.currentForce, tick, groundContact);
        UpdateImpactStates(car, tuning);
        car.lastComputeForcesTick = tick;
        ProcessTurboContacts(car, tuning, tick);
        UpdateTurbo(car, tick);
    }
    UpdateScaledCurrentForce(car, body, tuning);
    UpdateFeedbackSprings(car, dt, savedForce, savedImpulse);
    UpdateFeedbackSurfaceAndRamps(car, tuning, keys, dt, request.linearSpeed.z, surfaceFeedback);
    ClearWheelContactScratch(car);
    ResetPerTickContactFeedback(car);
    return CarForcesResult::Success;
}

// The zone's force pass for the car's body over dt: the body's write state
// taken from its current one, the force fields and the linear damping as
// its force, the angular damping as its torque when it turns, then the
// car's own forces when its physics updates are on. The runtime removes
// the zone's force fields on ticks without the car's force callbacks.
VANTOREL_HOST_DEVICE inline CarForcesResult ComputeCarCorpusForces(CudaVehicleState& car, CudaDynamicBodyState& body,
                                                                   const CarForceFacts& facts, float dt, u32 tick,
                                                                   bool forceFieldsInstalled = true)
{
    namespace d = car_forces_detail;
    body.write = body.current;
    const CHmsDynaParams& params = body.parameters;
    CHmsDyna::CHmsStateDyna& state = body.current;
    GmVec3 force = GmVec3::ZeroForComputeCorpusForces();
    const float fieldScale = params.forceScale * params.mass;
    const u32 fieldCount = forceFieldsInstalled ? facts.forceFieldCount : 0;
    for (u32 f = 0; f < fieldCount; ++f) {
        GmVec3 value;
        if (d::ForceFieldValue(facts.forceFields[f], state.position, value)) {
            force.AddScaledForComputeCorpusForces(value, fieldScale);
        }
    }
    force.AddScaledForComputeCorpusForces(state.linearSpeed,
                                          (-facts.zoneLinearDampingCoefficient) * params.linearDampingScale);
    state.force = force;
    if (body.dynamicType == CHmsDyna::EDynamicType_FullAngularDynamics) {
        GmVec3 torque = state.angularSpeed;
        torque.ScaleInPlaceForComputeCorpusForces((-facts.zoneAngularDampingCoefficient) * params.angularDampingScale);
        state.torque = torque;
    }
    if (!car.mobil.physicsUpdatesEnabled) {
        return CarForcesResult::Success;
    }
    return ComputeCarForces(car, body, facts, dt, tick);
}

}  // namespace vantorel::simulation::gpu_kernels
