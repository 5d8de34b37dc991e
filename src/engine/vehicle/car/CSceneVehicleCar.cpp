/*
 * Sets up the car and answers questions about its wheels, controls and condition. The constructor
 * fills in fixed spring and burnout values and then resets; entering a scene takes over the tuning
 * and sets the body's angular speed limit. Control input goes into both the controls and the
 * current physics sample. The single-wheel queries read a wheel's async state, while
 * ConditionState gathers the real-time state, so the two can disagree at the same moment.
 */
#include "engine/vehicle/car/CSceneVehicleCar.h"

#include "engine/physics/world/CHmsItem.h"
#include "engine/scene/mobil/CSceneSoundSource.h"
#include "engine/vehicle/car/CarRaceStart.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

#include <algorithm>

namespace scene_vehicle_car_detail {

constexpr u32 ReservedWheelCount = 4;
constexpr u16 NoContactMaterial = 0xFFFF;

// Forward and side feedback both start from these constants, so a change here alters both.
GmSpring<float> FeedbackSpring()
{
    GmSpring<float> spring;
    spring.stiffness = 150.0f;
    spring.damping = 8.0f;
    spring.ClearVals();
    return spring;
}

}  // namespace scene_vehicle_car_detail

CSceneVehicleCar::CSceneVehicleCar()
{
    namespace d = scene_vehicle_car_detail;
    // Room for four wheels up front, so growing to that count does not reallocate and move the
    // wheels.
    wheels_.reserve(d::ReservedWheelCount);
    controls_.specialContactResponseMode = CSceneVehicleCarSpecialContactMode_ImpulseFromForce;
    feedback_.forwardSpring = d::FeedbackSpring();
    feedback_.sideSpring = d::FeedbackSpring();
    feedback_.springDriveLimit = 10.0f;
    feedback_.springVelocityLimit = 15.0f;
    feedback_.springValueLimit = 1.0f;
    gearedDrive_.burnoutBaseRadius = 1.0f;
    gearedDrive_.burnoutTargetRadius = 2.0f;
    gearedDrive_.activeSteerSlowDownScale = 1.0f;
    gearedDrive_.wheelLongitudinalSpan = 1.0f;
    // A virtual call made during construction would not reach a derived override; the qualified
    // name makes that plain.
    CSceneVehicleCar::VehicleReset();
}

CSceneVehicleCar::~CSceneVehicleCar()
{
    // The car's members still exist here; they are destroyed only after this body.
    DetachPhysicsItem();
}

void CSceneVehicleCar::OnEnterScene()
{
    CSceneVehicle::OnEnterScene();
    UpdateParamsFromTuning();
    const CHmsItem* item = HmsItem();
    CHmsDyna* dyna = item != nullptr ? item->FirstDyna() : nullptr;
    const CSceneVehicleCarTuning* tuning = ActiveTuning();
    // Without a body or a tuning the angular speed limit is left as it was.
    if (dyna == nullptr || tuning == nullptr) {
        return;
    }
    const float limit = tuning->contactResponse.pointImpulseAngularSpeedMax;
    // A tiny, zero, negative or NaN maximum passes nullopt instead of a number: 0 gives nullopt, 5
    // gives 5.
    if (limit > 1.0e-5f) {
        dyna->SetAngularSpeedLimit(limit);
    } else {
        dyna->SetAngularSpeedLimit(std::nullopt);
    }
}

void CSceneVehicleCar::BeginRaceSimulation()
{
    scene_vehicle_car::BeginRaceSimulation(integration_);
}

void CSceneVehicleCar::EstablishRaceSpawnFrame(const GmIso4& frame)
{
    scene_vehicle_car::EstablishRaceSpawnFrame(gearedDrive_, slipMemory_, frame);
}

void CSceneVehicleCar::ConfigureSimulationLimits(float maximumLinearSpeed, float reverseTransitionSpeed)
{
    linearSpeedCap_ = maximumLinearSpeed;
    reverseGearSpeedThreshold_ = reverseTransitionSpeed;
}

void CSceneVehicleCar::SetWheelCount(u32 count)
{
    wheels_.resize(count);
}

void CSceneVehicleCar::BindTurboSound(CSceneSoundSource& source, CHmsSoundSource& sound)
{
    source.AttachSound(sound);
    turboSoundSource_ = &source;
}

bool CSceneVehicleCar::WheelSurfaceObserverPreservesDynamics() const noexcept
{
    return wheelSurfaceObserver_ == nullptr || wheelSurfaceObserver_->PreservesVehicleDynamics();
}

int CSceneVehicleCar::WheelIsSliding(u32 wheelIndex) const
{
    const SSimulationWheel::SState& state = wheels_[wheelIndex].asyncState;
    // The slip flag alone is not enough: a wheel off the ground reports 0 even with the flag set.
    return state.slipping && state.contactPresent ? 1 : 0;
}

u16 CSceneVehicleCar::WheelGetContactMaterial(u32 wheelIndex) const
{
    const SSimulationWheel::SState& state = wheels_[wheelIndex].asyncState;
    return state.contactPresent ? static_cast<u16>(state.contactMaterial) : scene_vehicle_car_detail::NoContactMaterial;
}

const GmVec3& CSceneVehicleCar::WheelGetAsyncGroundContactPos(u32 wheelIndex) const
{
    // Returned whether or not the wheel touches, so check for contact separately. The reference
    // holds until the wheel list is resized.
    return wheels_[wheelIndex].asyncState.localSurfacePoint;
}

CSceneVehicleCar::SControlInput CSceneVehicleCar::ControlInput() const
{
    return {controls_.lowSpeedGateA, controls_.lowSpeedGateB, controls_.steeringControl};
}

void CSceneVehicleCar::ApplyControlInput(const SControlInput& input)
{
    controls_.lowSpeedGateA = input.lowSpeedGateA;
    controls_.lowSpeedGateB = input.lowSpeedGateB;
    controls_.steeringControl = input.steering;
    // ReplayPhysicsState thus shows the new input at once, without waiting for another step.
    frameHistory_.physicsCurrent.lowSpeedGateA = input.lowSpeedGateA;
    frameHistory_.physicsCurrent.lowSpeedGateB = input.lowSpeedGateB;
    frameHistory_.physicsCurrent.steeringControl = input.steering;
}

CSceneVehicleCar::SConditionState CSceneVehicleCar::ConditionState() const
{
    SConditionState condition;
    condition.localSpeed = frameHistory_.physicsCurrent.localLinearSpeed;
    // VehicleFreeWheelingSet writes this same flag.
    condition.freeWheeling = controls_.forcedLowSpeedFriction;
    condition.lateralContact = contacts_.lateralSlowDownContactActive;
    // Low-speed gate B overrides the gear index: with index 1 and the gate in use, the reported
    // gear is -1.
    condition.gear = engine_.useLowSpeedGateB ? -1 : engine_.gearIndex;
    condition.rpm = engine_.engineInputMemory;
    condition.turningRate = radiusSteering_.steerAngle;
    condition.turboType = turbo_.type;
    // The roulette factor is worked out at the time of the call; other types, inactive included,
    // report the stored scale.
    condition.turboBoostFactor =
        turbo_.type == ETurboType_Roulette ? GetRouletteCurrentBoostFactor() : turbo_.impulseScale;
    // The smaller count bounds the loop, so extra wheels go unreported and slots without a wheel
    // keep their defaults.
    const std::size_t reported = std::min(wheels_.size(), condition.wheelSurface.size());
    for (std::size_t i = 0; i < reported; ++i) {
        const SSimulationWheel::SRealTimeState& state = wheels_[i].realTimeState;
        condition.wheelGroundContact[i] = state.contactPresent;
        condition.wheelSliding[i] = state.contactPresent && state.slipping;
        condition.wheelSurface[i] =
            state.contactPresent ? static_cast<u16>(state.contactMaterial) : scene_vehicle_car_detail::NoContactMaterial;
        // One sliding wheel is enough, and a gripping wheel after it does not clear the flag.
        condition.sliding = condition.sliding || condition.wheelSliding[i];
    }
    return condition;
}
