/*
 * Builds the presented state of the car between two physics samples. The body state is blended
 * first, then each wheel, because the wheel contact points are placed in the world with the
 * blended body pose. The state shown before is kept as the previous one, so it must be copied
 * before anything is overwritten.
 */
#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/vehicle/SceneVehicleMath.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"

void CSceneVehicleCar::VehicleUpdateAsync()
{
    // The base class update runs in either case, and after the car's own state is ready.
    if (IsUpdateAsync()) {
        ComputeAsyncState();
    }
    CSceneVehicle::VehicleUpdateAsync();
}

void CSceneVehicleCar::ComputeAsyncState()
{
    frameHistory_.asyncPrevious = frameHistory_.asyncCurrent;
    for (SSimulationWheel& wheel : wheels_) {
        wheel.previousAsyncState = wheel.asyncState;
    }

    const float blend = VehicleStateComputeBlendVal();
    if (blend <= 0.0f) {
        frameHistory_.asyncCurrent = frameHistory_.physicsPrevious;
    } else if (blend >= 1.0f) {
        frameHistory_.asyncCurrent = frameHistory_.physicsCurrent;
    } else {
        frameHistory_.asyncCurrent.SetBlend(frameHistory_.physicsPrevious, frameHistory_.physicsCurrent, blend);
    }

    // A networked car spins its wheels on between samples at its presented speed.
    const bool advanceSpin = IsNetworked() && AsyncPeriodSeconds() > 0.0f;
    const float period = SceneVehicleMath::WheelSpinAnglePeriod;
    for (SSimulationWheel& wheel : wheels_) {
        // Read before the blend below, which writes the same wheel state; the spin has to continue
        // from the angle last presented.
        const float previousSpin = wheel.asyncState.wheelSpinAngle;
        wheel.asyncState.SetBlend(wheel.previousPhysicsState, wheel.currentPhysicsState, blend);
        if (advanceSpin && wheel.rollingRadius != 0.0f) {
            // Speed over radius is the spin rate in radians: 20 over a radius of 0.5 gives 40 per
            // second, so a period of 0.01 adds 0.4.
            const float advanced =
                previousSpin + (frameHistory_.asyncCurrent.forwardSpeed / wheel.rollingRadius) * AsyncPeriodSeconds();
            float wrapped = CIfmod(advanced, period);
            // The remainder keeps the sign of its input, so driving backwards can give -0.5, which
            // becomes the period minus 0.5.
            if (wrapped < 0.0f) {
                wrapped = wrapped + period;
            }
            wheel.asyncState.wheelSpinAngle = wrapped;
        }
        GmVec3 localPoint = wheel.surfaceHandler.CurrentPoint();
        // Dropping the wheel centre by its radius along the car's own y axis gives the lowest
        // point of the tyre.
        localPoint.y = localPoint.y - wheel.rollingRadius;
        wheel.asyncState.localSurfacePoint = localPoint;
        wheel.asyncState.worldSurfacePoint.SetMult(localPoint, frameHistory_.asyncCurrent.corpusIso);
        wheel.asyncState.visualRotation = wheel.surfaceHandler.CurrentRotation();
        wheel.asyncState.visualRotation.RotateY(wheel.asyncState.currentVisualSteerAngle);
    }
}
