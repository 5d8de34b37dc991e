/*
 * Holds a list of wheel descriptions and three tuning curve links handed in from outside. The
 * wheel count is set first and each wheel is then filled in through its reference, as an index is
 * not checked against the count. A feedback curve can be read as a value at x, which also works
 * unbound, or as its key object, which needs a bound curve.
 */
#pragma once

#include "engine/core/Types.h"
#include "engine/core/funckeys/CFuncKeysReal.h"
#include "engine/core/nod/CMwNod.h"
#include "engine/game/vehicle_definition/VehicleWheelAxle.h"
#include "engine/vehicle/SSurfaceId.h"
#include "engine/vehicle/tuning/CSceneVehicleTuningCurve.h"

#include <vector>

// The vehicle's structure: its simulation wheels and its feedback curves.
class CSceneVehicleStruct : public CMwNod {
public:
    struct SSimulationWheel {
        SSurfaceId surfaceId;
        bool killsLateralSpeedOnContact = false;
        VehicleWheelAxle axle = VehicleWheelAxle::Rear;

        // Assigning a fresh value brings back the member defaults: no lateral speed kill, rear
        // axle.
        void Reset() { *this = SSimulationWheel{}; }
    };

    CSceneVehicleStruct() = default;
    ~CSceneVehicleStruct() override = default;

    // No wheels, no curves.
    void ResetSimulationState();
    // New wheels are default ones.
    void SetSimulationWheelCount(u32 count) { simulationWheels_.resize(count); }
    // For an index below the count.
    SSimulationWheel& SimulationWheelAt(u32 index) { return simulationWheels_[index]; }
    const std::vector<SSimulationWheel>& SimulationWheels() const { return simulationWheels_; }

    void BindFeedbackCurves(const CSceneVehicleTuningCurve& ramp1, const CSceneVehicleTuningCurve& ramp0,
                            const CSceneVehicleTuningCurve& default30To100);
    // For bound curves only.
    CFuncKeysReal& FeedbackRamp1Curve() const { return feedbackRamp1Curve_.Value(); }
    // A const structure still hands out a modifiable key object.
    CFuncKeysReal& FeedbackRamp0Curve() const { return feedbackRamp0Curve_.Value(); }
    // 0 for an unbound curve.
    float FeedbackRamp1At(float x) const { return feedbackRamp1Curve_.ValueAt(x); }
    float FeedbackRamp0At(float x) const { return feedbackRamp0Curve_.ValueAt(x); }
    const CSceneVehicleTuningCurve& FeedbackRamp1Link() const { return feedbackRamp1Curve_; }
    const CSceneVehicleTuningCurve& FeedbackRamp0Link() const { return feedbackRamp0Curve_; }

private:
    // Growing the count may reallocate, which leaves references from SimulationWheelAt dangling.
    std::vector<SSimulationWheel> simulationWheels_;
    CSceneVehicleTuningCurve feedbackRamp1Curve_;
    CSceneVehicleTuningCurve feedbackRamp0Curve_;
    CSceneVehicleTuningCurve default30To100Curve_;
};
