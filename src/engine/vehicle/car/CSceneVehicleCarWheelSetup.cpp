/*
 * Fills the wheels from the vehicle's definition and solid, then derives the body's physical
 * parameters from the tuning and the wheels' rest positions. VehicleInitFromSolid has to run
 * first, because UpdateParamsFromTuning reads the surface handlers and rolling radii it stores. A
 * refused definition leaves the wheel list empty, which makes the tuning step do nothing.
 */
#include "engine/game/vehicle_definition/VehicleWheelRestBounds.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/solid/CPlugSolid.h"
#include "engine/vehicle/CSceneVehicleStruct.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

void CSceneVehicleCar::VehicleInitFromSolid()
{
    if (vehicleStruct_ == nullptr) {
        return;
    }
    const std::vector<CSceneVehicleStruct::SSimulationWheel>& definitions = vehicleStruct_->SimulationWheels();
    // The loop below indexes the definitions up to SimulationWheelCount, so any other count is
    // refused as a whole rather than partly loaded.
    if (definitions.size() != SimulationWheelCount) {
        wheels_.clear();
        return;
    }
    SetWheelCount(SimulationWheelCount);
    const CPlugSolid* solid = VehicleSolid();
    for (u32 i = 0; i < SimulationWheelCount; ++i) {
        const CSceneVehicleStruct::SSimulationWheel& definition = definitions[i];
        SSimulationWheel& wheel = wheels_[i];
        wheel.killsLateralSpeedOnContact = definition.killsLateralSpeedOnContact;
        wheel.axle = definition.axle;
        if (solid != nullptr) {
            wheel.surfaceHandler.Init(*solid, definition.surfaceId);
        } else {
            // Replaces a handler set by an earlier call, which could still refer to the former
            // solid.
            wheel.surfaceHandler = SSurfaceHandler{};
        }
        const CPlugTree* tree = wheel.surfaceHandler.Tree();
        // Without a tree there is no position or radius to read; rollingRadius keeps its earlier
        // value.
        if (tree == nullptr) {
            wheel.forceApplicationPoint = GmVec3::Zero();
            continue;
        }
        float radius = 0.0f;
        // The radius is stored only when the tree yields one.
        if (wheel.GetSurfaceTreeRollingRadius(radius) != 0) {
            wheel.rollingRadius = radius;
        }
        GmIso4 toRoot;
        tree->GetThisToRootTransfo(toRoot, 1, nullptr);
        wheel.forceApplicationPoint = toRoot.translation;
    }
}

void CSceneVehicleCar::UpdateParamsFromTuning()
{
    CPlugSolid* solid = VehicleSolid();
    const CSceneVehicleCarTuning* tuning = ActiveTuning();
    if (solid == nullptr || tuning == nullptr || wheels_.empty()) {
        return;
    }
    VehicleWheelRestBounds bounds;
    // The bounds must have taken in every wheel before the span and the centre of mass are read
    // from them.
    for (SSimulationWheel& wheel : wheels_) {
        wheel.ApplySingleMaterialRefFromTuning(*tuning);
        bounds.Add(wheel.surfaceHandler.RestPoint(), wheel.rollingRadius);
    }
    const GmBoxAligned wheelBounds = bounds.Box();
    // Half extents count from the box centre, so 1.3 gives a span of 2.6.
    gearedDrive_.wheelLongitudinalSpan = wheelBounds.halfExtents.z + wheelBounds.halfExtents.z;

    const CSceneVehicleCarTuningBodyAirResponse& body = tuning->bodyAirResponse;
    CPlugPhysicalObject& physical = solid->Physical();
    CPlugPhysicalParameters& parameters = physical.Parameters();
    parameters.mass = body.solidPhysicalMass;
    parameters.vehicleContactFeedbackScale = body.groundedSolidFeedback1;
    parameters.linearFluidFriction = 0.0f;
    parameters.physicalResponseCoefA = 0.0f;
    parameters.physicalResponseCoefB = body.solidPhysicalResponseCoefB;
    physical.SetComPos(bounds.CenterOfMass(body.solidCenterZHalfExtentScale, body.solidCenterYOffset));
    physical.SetInertiaMatrixBox(body.solidInertiaMass, body.solidInertiaBoxSize);

    gearedDrive_.activeSteerSlowDownScale = tuning->steering.slowDownScale;
    engine_.engineInputMax = tuning->gearedDrive.input.engineInputMaximum;
}

void CSceneVehicleCar::RefreshCollisionTree()
{
    const CPlugSolid* solid = VehicleSolid();
    CPlugTree* tree = solid != nullptr ? solid->CollisionTree() : nullptr;
    if (tree != nullptr) {
        tree->UpdateBoundingBox(0);
    }
}
