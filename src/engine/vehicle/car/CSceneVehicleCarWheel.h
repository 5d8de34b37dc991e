#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmVec3.h"
#include "engine/game/vehicle_definition/VehicleWheelAxle.h"
#include "engine/physics/world/CHmsCorpusId.h"
#include "engine/resources/material/EPlugSurfaceMaterialId.h"
#include "engine/vehicle/CSceneVehicleSurfaceHandler.h"

class CSceneVehicleCarTuning;

namespace scene_vehicle_car {

// Puts the two angles of a window of length period in order, so that a
// blend between them runs the short way round: the lower one moves up a
// period when that brings the two closer.
void OrderWindowedValues(float& first, float& second, float period);

// One simulation wheel of the car: static data from the vehicle definition,
// its tree in the solid, the state the physics computes and four
// presentation snapshots. Without implicit padding, as every clone record.
struct SSimulationWheel {
    // A presentation snapshot of the wheel.
    struct SState {
        float damperAbsorb = 0.0f;
        float wheelSpinAngle = 0.0f;
        float currentVisualSteerAngle = 0.0f;
        EPlugSurfaceMaterialId contactMaterial = EPlugSurfaceMaterialId_Concrete;
        bool contactPresent = false;
        bool slipping = false;
        u8 padding0 = 0;
        GmVec3 worldSurfacePoint;
        GmVec3 localSurfacePoint;
        GmMat3 visualRotation;
        bool rejectedNormalContact = false;
        u8 padding1[3] = {};
        GmVec3 rejectedNormalContactPoint;

        // Keeps the contact material: its identity outlives frame resets.
        void Reset();
        // from, with the absorb, spin and steer angles blended (the spins
        // the short way round the spin period, left unwrapped) and the two
        // flags set only when both states have them.
        void SetBlend(const SState& from, const SState& to, float blend);
    };

    // What the physics computes for the wheel.
    struct SRealTimeState {
        float damperAbsorb = 0.0f;
        float damperVelocity = 0.0f;
        float maxReplacementY = 0.0f;
        GmMat3 visualRotation;
        GmMat3 contactFrame;
        GmVec3 latestContactPoint;
        float wheelAngularSpeed = 0.0f;
        bool contactPresent = false;
        EPlugSurfaceMaterialId contactMaterial = EPlugSurfaceMaterialId_Concrete;
        bool slipping = false;
        u8 padding0 = 0;
        GmVec3 peerZAxisInCarLocal;
        CHmsCorpusId peerCorpusId;
        u32 contactNormalSampleCount = 0;
        GmVec3 accumulatedContactNormal;
        float wheelSpinAngle = 0.0f;
        float currentVisualSteerAngle = 0.0f;
        float targetVisualSteerAngle = 0.0f;
        bool rejectedNormalContact = false;
        u8 padding1[3] = {};
        GmVec3 rejectedNormalContactPoint;

        // Zeros, identity matrices, concrete and no peer.
        void ResetSimulationState();
        // Spin, contact frame and visual steer angle over dt.
        void Integrate(float dt);
    };

    SSimulationWheel() { ResetSimulationState(); }

    // A default wheel: static data, tree and every state back to defaults.
    void ResetSimulationState();
    void ClearContactCarryStamp() { realTimeState.contactMaterial = EPlugSurfaceMaterialId_Concrete; }
    // 1 with the radius of the tree's rolling shape; 0 without tree, surface,
    // shape, or for a shape that does not roll.
    int GetSurfaceTreeRollingRadius(float& out) const;
    // A surface of one material takes the tuning's single material, when
    // that names a surface material.
    void ApplySingleMaterialRefFromTuning(const CSceneVehicleCarTuning& tuning);
    bool IsFront() const { return IsFrontVehicleWheel(axle); }

    bool killsLateralSpeedOnContact;
    VehicleWheelAxle axle;
    u8 padding0[2];
    float rollingRadius;
    scene_vehicle::SSurfaceHandler surfaceHandler;
    GmVec3 forceApplicationPoint;
    SRealTimeState realTimeState;
    SState previousPhysicsState;
    SState currentPhysicsState;
    SState previousAsyncState;
    SState asyncState;
};

static_assert(sizeof(SSimulationWheel::SState) == 4 * 4 + 2 * sizeof(GmVec3) + sizeof(GmMat3) + 4 + sizeof(GmVec3));
static_assert(sizeof(SSimulationWheel::SRealTimeState)
              == 3 * 4 + 2 * sizeof(GmMat3) + sizeof(GmVec3) + 2 * 4 + sizeof(GmVec3) + 2 * 4 + sizeof(GmVec3) + 3 * 4
                     + 4 + sizeof(GmVec3));
static_assert(sizeof(SSimulationWheel)
              == 8 + sizeof(scene_vehicle::SSurfaceHandler) + sizeof(GmVec3) + sizeof(SSimulationWheel::SRealTimeState)
                     + 4 * sizeof(SSimulationWheel::SState));

}  // namespace scene_vehicle_car
