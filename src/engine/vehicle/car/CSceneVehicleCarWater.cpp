/*
 * Each call measures how deep the car's box sits in the water and ends in one of three ways: no
 * effect, a splash impulse, or a floating force with a damping torque. Speeds are read in the
 * car's frame and turned to the world's where up and down matter; forces and impulses are turned
 * back before they are added.
 */
#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmVec2.h"
#include "engine/physics/collision/CSceneVehicleWaterZone.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/physics/world/CHmsZone.h"
#include "engine/vehicle/SceneVehicleMath.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

#include <cmath>

// Water for the slip-response and geared-drive models: the car's water box
// against the water of its zone. A fall into water splashes instead of
// floating for that step; in water the body is lifted, dragged and damped.

namespace scene_vehicle_car_water_detail {

// The water must reach this far up the box before the car floats.
constexpr float FloatDepth = 0.5f;
// Deeper than this the car is in the water rather than falling into it.
constexpr float SplashDepthLimit = 0.9f;
// Strictly below zero, so the division by the vertical speed in the splash test never meets a
// zero.
constexpr float FallingSpeed = -1.0e-5f;
constexpr float DragSpeedMin = 1.0e-5f;

}  // namespace scene_vehicle_car_water_detail

// Returns 1 only when the floating forces were added. A splash returns 0, just as a dry car does,
// and in both cases forceToSubtract is left unused.
int CSceneVehicleCar::ApplyWaterForces(const GmVec3& forceToSubtract)
{
    namespace water = scene_vehicle_car_water_detail;
    CHmsItem* item = HmsItem();
    CHmsCorpus* corpus = VehicleCorpus();
    if (item == nullptr || corpus == nullptr) {
        return 0;
    }
    const GmIso4& iso = corpus->LocationIso();
    GmBoxAligned worldBox;
    worldBox.SetMult(WaterBoxLocal(), iso);
    const GmVec2 sample{worldBox.center.x, worldBox.center.z};
    const float h = std::fabs(worldBox.halfExtents.y);
    const float lower = worldBox.center.y - h;
    const float upper = worldBox.center.y + h;

    const CHmsZone* zone = item->GetZone(0);
    const CSceneVehicleWaterZone* waterZone = zone != nullptr ? zone->WaterZone() : nullptr;
    if (waterZone == nullptr || !waterZone->AcceptsRegion(sample, lower, upper)) {
        return 0;
    }
    const float depth = waterZone->SurfaceHeight() - lower;
    // Written as a negated comparison so that a NaN depth also leaves here. With the surface at 10
    // and the box bottom at 9.4 the depth is 0.6 and the car goes on.
    if (!(depth > water::FloatDepth)) {
        return 0;
    }

    const CSceneVehicleCarTuning& tuning = GetVehicleTuning();
    const CSceneVehicleCarTuningWater& settings = tuning.water;
    const GmVec3 v = item->GetLinearSpeed();
    GmVec3 w;
    w.SetMult(v, iso.rotation);

    // A splash needs the box top still above the surface and the car moving down in the world
    // frame. A fall too slow for the thresholds below drops through to floating.
    if (!airControl_.refreshMemory && depth < water::SplashDepthLimit && waterZone->SurfaceHeight() - upper < 0.0f
        && w.y < water::FallingSpeed) {
        const float horizontalSquared = w.x * w.x + w.z * w.z;
        const float horizontalThreshold = settings.splashHorizontalSpeedThreshold;
        const float totalThreshold = settings.splashTotalSpeedThreshold;
        if (horizontalSquared > horizontalThreshold * horizontalThreshold) {
            // Horizontal speed over falling speed: 20 across and 4 down give 5, so a flatter entry
            // reads further along the splash curves.
            const float input = -CIsqrt(horizontalSquared) / w.y;
            if (std::isnan(input)) {
                return 0;
            }
            if (input >= 0.0f) {
                ApplyWaterSplashImpulse(tuning, iso, w, input);
                return 0;
            }
        } else if (SceneVehicleMath::LengthSquared(v) > totalThreshold * totalThreshold) {
            // With little horizontal speed the total speed decides, and the curves are read at 0,
            // as for a vertical fall.
            ApplyWaterSplashImpulse(tuning, iso, w, 0.0f);
            return 0;
        }
    }

    GmVec3 drag = SceneVehicleMath::Zero();
    const float speed = CIsqrt(SceneVehicleMath::LengthSquared(v));
    if (speed > water::DragSpeedMin) {
        // v is not normalized, so the drag's size is the friction value times the speed.
        drag = SceneVehicleMath::Scale(v, -tuning.GetWaterFrictionFromSpeed(speed));
    }
    const GmVec3 omega = item->GetAngularSpeed();
    const float omegaLength = CIsqrt(SceneVehicleMath::LengthSquared(omega));
    // The second term grows with the square of the spin: with dampings 1 and 2 and a spin of 3,
    // the torque is 3 + 18 = 21 against it.
    const GmVec3 torque = SceneVehicleMath::Add(SceneVehicleMath::Scale(omega, -settings.angularLinearDamping),
                                                SceneVehicleMath::Scale(omega, -omegaLength * settings.angularSpeedDamping));
    // The setting is negated, so a negative value lifts. The force does not depend on depth.
    GmVec3 buoyancy{0.0f, -settings.buoyancyForce, 0.0f};
    buoyancy.MultTranspose(iso.rotation);
    AddVehicleCentralForce(SceneVehicleMath::Subtract(SceneVehicleMath::Add(buoyancy, drag), forceToSubtract));
    AddVehicleTorque(torque);
    return 1;
}

void CSceneVehicleCar::ApplyWaterSplashImpulse(const CSceneVehicleCarTuning& tuning, const GmIso4& iso,
                                               const GmVec3& speed, float curveInput)
{
    u32 keyIndex = 0;
    const float vertical = tuning.water.splashVerticalImpulseCurve.ValueOrArgumentAt(curveInput, keyIndex);
    const float horizontal = tuning.water.splashHorizontalImpulseCurve.ValueOrArgumentAt(curveInput, keyIndex);
    GmVec3 impulse{-horizontal * speed.x, -vertical * speed.y, -horizontal * speed.z};
    impulse.MultTranspose(iso.rotation);
    WaterSplash(speed);
    AddVehicleImpulse(impulse);
}
