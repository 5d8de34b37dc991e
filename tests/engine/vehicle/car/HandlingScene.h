#pragma once

#include "engine/core/funckeys/CFuncKeysReal.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/vehicle/CSceneVehicleMaterial.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"

#include "engine/vehicle/car/CarOnBody.h"

#include <deque>

namespace car_test {

// Edits the car's state through a runtime clone: every record is reachable
// that way, as it is for the runtime.
template <typename Edit>
void EditState(CSceneVehicleCar& car, Edit edit)
{
    CSceneVehicleCar::RuntimeClone clone = car.CaptureRuntimeClone();
    edit(clone);
    car.RestoreRuntimeClone(clone);
}

// A car on a rigid body with a water box, three wheel materials (concrete
// neutral, ice and dirt with values of their own), a wheelbase of 2.5 and
// the clock at tick 1000. Curves stay unbound (they read 0) unless a test
// binds one with BindConstant.
struct HandlingScene : CarOnBody {
    static constexpr CSceneVehicleMaterial::SBlendableVals Concrete{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr CSceneVehicleMaterial::SBlendableVals Ice{0.5f, 0.25f, 0.75f, 0.125f};
    static constexpr CSceneVehicleMaterial::SBlendableVals Dirt{2.0f, 0.5f, 0.25f, 4.0f};

    explicit HandlingScene(u32 tick = 1000)
    {
        AddMaterial(EPlugSurfaceMaterialId_Concrete, Concrete);
        AddMaterial(EPlugSurfaceMaterialId_Ice, Ice);
        AddMaterial(EPlugSurfaceMaterialId_Dirt, Dirt);
        car->BindMaterialContainer(*container);
        car->BuildVehicleMaterialsRemap();
        car->SetWaterBoxLocal({{0.0f, 0.0f, 0.0f}, {1.0f, 0.5f, 2.0f}});
        EditState(*car, [](CSceneVehicleCar::RuntimeClone& c) { c.gearedDrive.wheelLongitudinalSpan = 2.5f; });
        AtTick(tick);
    }

    void AtTick(u32 tick) { scene.core.SetSimulationTime(10, tick); }

    void Touch(u32 wheel, EPlugSurfaceMaterialId material, const GmVec3& normal = {0.0f, 1.0f, 0.0f})
    {
        CSceneVehicleCar::SSimulationWheel::SRealTimeState& state = car->WheelAt(wheel).realTimeState;
        state.contactPresent = true;
        state.contactMaterial = material;
        state.accumulatedContactNormal = normal;
    }

    void TouchAll(EPlugSurfaceMaterialId material)
    {
        for (u32 i = 0; i < car->WheelGetCount(); ++i) {
            Touch(i, material);
        }
    }

    void SetControls(float accelerate, float brake, float steering)
    {
        EditState(*car, [&](CSceneVehicleCar::RuntimeClone& c) {
            c.controls.lowSpeedGateA = accelerate;
            c.controls.lowSpeedGateB = brake;
            c.controls.steeringControl = steering;
            c.controls.currentSteering = steering;
        });
    }

    // A curve that reads value everywhere.
    void BindConstant(CSceneVehicleTuningCurve& link, float value)
    {
        CFuncKeysReal& curve = curves.emplace_back();
        const CFuncKeysReal::Key keys[] = {{-1.0e6f, value}, {1.0e6f, value}};
        curve.SetKeys(keys, CFuncKeysReal::Linear);
        link.Bind(curve);
    }

    GmVec3 Force() const { return body.dyna.GetForce(); }
    GmVec3 Torque() const { return body.dyna.CurrentState().torque; }
    void ClearForces()
    {
        body.dyna.SetForce(GmVec3::Zero());
        body.dyna.SetTorque(GmVec3::Zero());
    }

    CMwNodRef<CSceneVehicleMaterialContainer> container = MakeMwNod<CSceneVehicleMaterialContainer>();
    std::deque<CFuncKeysReal> curves;

private:
    void AddMaterial(EPlugSurfaceMaterialId id, const CSceneVehicleMaterial::SBlendableVals& vals)
    {
        CSceneVehicleMaterial& material = container->AddMaterial();
        material.materialNaturalId = id;
        material.blendableVals = vals;
    }
};

// The request a force computation hands to a model on flat ground.
inline CSceneVehicleCar::LegacyForceRequest GroundRequest(const GmVec3& linearSpeed,
                                                          const CSceneVehicleMaterial::SBlendableVals& material)
{
    CSceneVehicleCar::LegacyForceRequest request;
    request.dt = 0.01f;
    request.linearSpeed = linearSpeed;
    request.hasGroundMaterial = true;
    request.materialVals = material;
    return request;
}

}  // namespace car_test
