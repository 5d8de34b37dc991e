/*
 * Computes the slip-response model's forces: it applies the water forces, then runs a shared step
 * that reaches the car through HandlingSteps. The step gets the engine tick for its slip timing
 * and returns the slip flag and feedback by reference.
 */
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/CSceneVehicleCarHandlingSteps.h"
#include "engine/vehicle/car/CarSlipResponseForces.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

// Model 5 is CSceneVehicleCarHandlingModel_SlipResponse (4). Water lifts the
// car and takes its ground friction.
void CSceneVehicleCar::ComputeForcesModel5(const LegacyForceRequest& request, int& outSlipFlag,
                                           float& outSurfaceFeedback)
{
    const CSceneVehicleCarTuning& tuning = GetVehicleTuning();
    // Has to come first because the step takes the outcome as an argument.
    const bool waterActive = ApplyWaterForces(request.currentForce) != 0;
    HandlingSteps steps(*this, tuning);
    scene_vehicle_car::ComputeSlipResponseForces(steps, tuning, HandlingSteps::Curves{tuning}, request, EngineTick(),
                                                 waterActive, outSlipFlag, outSurfaceFeedback);
}
