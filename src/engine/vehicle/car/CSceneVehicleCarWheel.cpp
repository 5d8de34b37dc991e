/*
 * Resets and blends the wheel's states and reaches through its tree to the surface for the rolling
 * radius and the material. The real-time state is what the physics works on; the snapshots are
 * separate copies that can be blended without touching it.
 */
#include "engine/vehicle/car/CSceneVehicleCarWheel.h"

#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/CPlugSurfaceMaterialLibrary.h"
#include "engine/physics/surface/GmSurf.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/vehicle/SceneVehicleMath.h"
#include "engine/vehicle/car/CarResetSteps.h"
#include "engine/vehicle/car/CarWheelIntegration.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

namespace scene_vehicle_car {

// With period 10, the pair 1 and 9 becomes 11 and 9, so halfway is 10 rather than 5; 3 and 6 stay
// as they are. An exact half period apart also moves the lower one.
void OrderWindowedValues(float& first, float& second, float period)
{
    const bool secondIsLower = second < first;
    // A reference, so the shift below lands in the caller's own variable.
    float& lower = secondIsLower ? second : first;
    const float upper = secondIsLower ? first : second;
    if ((lower + period) - upper <= upper - lower) {
        lower = lower + period;
    }
}

void SSimulationWheel::SState::Reset()
{
    ResetWheelSnapshot(*this);
}

// The material, surface points and visual rotation stay from's even at blend 1. to must not be
// this object, as the first copy would overwrite it before it is read.
void SSimulationWheel::SState::SetBlend(const SState& from, const SState& to, float blend)
{
    *this = from;
    const float fromFactor = 1.0f - blend;
    const auto lerp = [fromFactor, blend](float a, float b) { return a * fromFactor + b * blend; };
    damperAbsorb = lerp(from.damperAbsorb, to.damperAbsorb);
    float fromSpin = from.wheelSpinAngle;
    float toSpin = to.wheelSpinAngle;
    OrderWindowedValues(fromSpin, toSpin, SceneVehicleMath::WheelSpinAnglePeriod);
    wheelSpinAngle = lerp(fromSpin, toSpin);
    currentVisualSteerAngle = lerp(from.currentVisualSteerAngle, to.currentVisualSteerAngle);
    contactPresent = from.contactPresent && to.contactPresent;
    slipping = from.slipping && to.slipping;
}

void SSimulationWheel::SRealTimeState::ResetSimulationState()
{
    *this = SRealTimeState{};
    visualRotation.SetIdentity();
    contactFrame.SetIdentity();
}

void SSimulationWheel::SRealTimeState::Integrate(float dt)
{
    IntegrateWheelRealTimeState(*this, dt);
}

// When a link in the chain is null, out is left unwritten, so check the result before using it.
int SSimulationWheel::GetSurfaceTreeRollingRadius(float& out) const
{
    const CPlugTree* tree = surfaceHandler.Tree();
    const CPlugSurface* surface = tree != nullptr ? CPlugSurface::Of(tree->Surface()) : nullptr;
    const GmSurf* shape = surface != nullptr ? surface->Geometry() : nullptr;
    return shape != nullptr ? shape->GetRollingRadius(out) : 0;
}

void SSimulationWheel::ApplySingleMaterialRefFromTuning(const CSceneVehicleCarTuning& tuning)
{
    const u32 id = tuning.contactResponse.singleMaterial;
    if (id >= EPlugSurfaceMaterialId_Count) {
        return;
    }
    CPlugTree* tree = surfaceHandler.Tree();
    CPlugSurface* surface = tree != nullptr ? CPlugSurface::Of(tree->Surface()) : nullptr;
    // Surfaces with several materials keep their own. The change is made on the tree's surface,
    // not on the wheel.
    if (surface != nullptr && surface->MaterialCount() == 1) {
        surface->SetMaterialAt(0, PlugSurfaceMaterials().Default(id));
    }
}

// The constructor relies on this for the members without initializers, so a new one must be set
// here too. Unlike SState::Reset, it also returns the snapshots' contact material to concrete.
void SSimulationWheel::ResetSimulationState()
{
    killsLateralSpeedOnContact = false;
    axle = VehicleWheelAxle::Rear;
    padding0[0] = 0;
    padding0[1] = 0;
    rollingRadius = 1.0f;
    surfaceHandler = scene_vehicle::SSurfaceHandler{};
    forceApplicationPoint = GmVec3::Zero();
    realTimeState.ResetSimulationState();
    previousPhysicsState = SState{};
    currentPhysicsState = SState{};
    previousAsyncState = SState{};
    asyncState = SState{};
}

}  // namespace scene_vehicle_car
