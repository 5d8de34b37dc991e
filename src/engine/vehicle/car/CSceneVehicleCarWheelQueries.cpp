/*
 * Answers read-only questions about the car's wheels and its top speed. The contact queries walk
 * the wheels' real-time states in index order and stop once the answer is settled, reporting yes
 * as 1 and no as 0.
 */
#include "engine/core/binary32/Binary32.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

// A null tree matches the first wheel whose handler holds no tree.
u32 CSceneVehicleCar::GetWheelFromSurfaceTree(const CPlugTree* tree) const
{
    for (u32 i = 0; i < wheels_.size(); ++i) {
        if (wheels_[i].surfaceHandler.Tree() == tree) {
            return i;
        }
    }
    return NoWheel;
}

int CSceneVehicleCar::IsGroundContact() const
{
    for (const SSimulationWheel& wheel : wheels_) {
        if (wheel.realTimeState.contactPresent) {
            return 1;
        }
    }
    return 0;
}

int CSceneVehicleCar::AreAllWheelsAirborne() const
{
    return IsGroundContact() != 0 ? 0 : 1;
}

// Wheels in the air are skipped; with no wheel touching at all the answer is 0, not 1.
int CSceneVehicleCar::IsAllWheelGroundContactId(EPlugSurfaceMaterialId materialId) const
{
    int touching = 0;
    for (const SSimulationWheel& wheel : wheels_) {
        if (!wheel.realTimeState.contactPresent) {
            continue;
        }
        if (wheel.realTimeState.contactMaterial != materialId) {
            return 0;
        }
        touching = 1;
    }
    return touching;
}

// When several wheels match, the lowest index supplies both outputs. On a result of 0 they are
// left untouched.
int CSceneVehicleCar::IsGroundContactId(EPlugSurfaceMaterialId materialId, GmVec3& outPeerAxis,
                                        CHmsCorpusId& outPeerCorpusId) const
{
    for (const SSimulationWheel& wheel : wheels_) {
        const SSimulationWheel::SRealTimeState& state = wheel.realTimeState;
        if (state.contactPresent && state.contactMaterial == materialId) {
            outPeerAxis = state.peerZAxisInCarLocal;
            outPeerCorpusId = state.peerCorpusId;
            return 1;
        }
    }
    return 0;
}

float CSceneVehicleCar::GetMaxSpeed() const
{
    return Binary32::FromDouble(static_cast<double>(GetVehicleTuning().engineSpeedNorm)
                                * static_cast<double>(SceneVehicleMath::SpeedKilometersPerHourScale));
}
