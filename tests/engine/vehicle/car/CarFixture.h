/*
 * Gives the car tests a car whose protected steps can be called one at a time, and a fixture that
 * readies it without a solid or a physics body. ExposedCar adds no behaviour; it only widens
 * access to inherited methods. CarWithWheels connects the tuning, sets the wheel count and then
 * poses the wheels, in that order. Tests change the public tuning afterwards and the car works
 * with the changed values.
 */
#pragma once

#include "engine/core/nod/CMwNodRef.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"
#include "engine/vehicle/tuning/CSceneVehicleTunings.h"

#include <array>
#include <memory>

namespace car_test {

// The car with its per-tick steps in reach of the tests.
class ExposedCar : public CSceneVehicleCar {
public:
    using CSceneVehicleCar::ClampEngineInput;
    using CSceneVehicleCar::ClearWheelContactScratch;
    using CSceneVehicleCar::CreateFakeContacts;
    using CSceneVehicleCar::EnableTurbo;
    using CSceneVehicleCar::EngineIntegrate;
    using CSceneVehicleCar::FakeContactsMayApply;
    using CSceneVehicleCar::IntegrateVehicle;
    using CSceneVehicleCar::ProcessTurboContacts;
    using CSceneVehicleCar::ResetPerTickContactFeedback;
    using CSceneVehicleCar::SaveAndClearAccumulatedFeedback;
    using CSceneVehicleCar::TransmissionWeightedSpeed;
    using CSceneVehicleCar::UpdateCurrentSteering;
    using CSceneVehicleCar::UpdateFeedbackTail;
    using CSceneVehicleCar::UpdateImpactStates;
    using CSceneVehicleCar::UpdateTurbo;
    using CSceneVehicleCar::UpdateWheelVisualState;
    using CSceneVehicleCar::WheelAbsorbContact;
    using CSceneVehicleCar::WheelAddForceToVehicle;
    using CSceneVehicleCar::WheelIntegrate;
    using CSceneVehicleCar::WheelUpdateSpeedFromVehicleSpeed;

    // The force computation's and the handling's steps.
    using CSceneVehicleCar::AdvanceBurnoutPhases;
    using CSceneVehicleCar::AllWheelsContactMaterial;
    using CSceneVehicleCar::ApplyWaterForces;
    using CSceneVehicleCar::BuildDirtSlideForces;
    using CSceneVehicleCar::BurnoutDriveFade;
    using CSceneVehicleCar::BurnoutExitAcceleration;
    using CSceneVehicleCar::BurnoutSideForceFade;
    using CSceneVehicleCar::CanApplyDirtSlideForces;
    using CSceneVehicleCar::ClampLinearSpeed;
    using CSceneVehicleCar::ComputeAirControl;
    using CSceneVehicleCar::ComputeGearedDriveForce;
    using CSceneVehicleCar::ComputeGearedWheelSideForce;
    using CSceneVehicleCar::ComputeOpposingLongitudinalForce;
    using CSceneVehicleCar::ComputeSlipAccelerationBlend;
    using CSceneVehicleCar::ComputeSlippingWheelDriveScale;
    using CSceneVehicleCar::ComputeVehicleGroundMaterialVals;
    using CSceneVehicleCar::EnterCircularBurnout;
    using CSceneVehicleCar::GetSlopeAdherence;
    using CSceneVehicleCar::KillSideSpeedForTaggedContact;
    using CSceneVehicleCar::UpdateGearDirection;
    using CSceneVehicleCar::UpdateSlipMemory;
};

// A car with an active tuning and wheels whose trees the fixture owns, each
// at its own rest pose: front left, front right, rear right, rear left.
struct CarWithWheels {
    // Any wheel count is accepted, but at most four wheels get a tree, a pose and a radius. With
    // six, wheels 4 and 5 keep what SetWheelCount gave them; with two, the last two tree slots
    // stay null.
    explicit CarWithWheels(u32 wheelCount = 4)
    {
        tunings.SetActiveTuning(tuning);
        car->TuningsSet(&tunings);
        // The wheels must exist before the loop below asks for them by index.
        car->SetWheelCount(wheelCount);
        for (u32 i = 0; i < wheelCount && i < trees.size(); ++i) {
            trees[i] = std::make_unique<CPlugTree>();
            GmIso4 rest;
            rest.SetIdentity();
            // Left wheels are at x -0.8 and right ones at 0.8. The axles at 1.4 and -1.2 are
            // unequal, so their middle is 0.1 and not the origin.
            rest.translation = {i == 0 || i == 3 ? -0.8f : 0.8f, 0.35f, i < 2 ? 1.4f : -1.2f};
            CSceneVehicleCar::SSimulationWheel& wheel = car->WheelAt(i);
            // Hands over a plain pointer; the fixture's array remains the owner of the tree.
            wheel.surfaceHandler.BindTree(trees[i].get());
            wheel.surfaceHandler.SetRestPose(rest);
            // Comes after the rest pose is set, so that the wheel starts out at its new rest
            // place.
            wheel.surfaceHandler.ResetCurrentPose();
            // Equal to the rest height, so the wheel's lowest point is at y 0.
            wheel.rollingRadius = 0.35f;
            wheel.axle = i < 2 ? VehicleWheelAxle::Front : VehicleWheelAxle::Rear;
        }
    }

    // Declared before the car together with the set that refers to it, so both are destroyed after
    // the fixture releases the car.
    CSceneVehicleCarTuning tuning;
    CSceneVehicleTunings tunings;
    CMwNodRef<ExposedCar> car = MakeMwNod<ExposedCar>();
    std::array<std::unique_ptr<CPlugTree>, 4> trees;
};

}  // namespace car_test
