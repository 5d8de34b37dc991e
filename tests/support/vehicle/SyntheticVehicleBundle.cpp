/*
 * Builds two vehicle bundles in memory from fixed numbers, without reading a file.
 * MakeSyntheticVehicleBundle fills the solid, wheels, contact settings, tuning, initial parameters
 * and materials; MakeDrivableSyntheticVehicleBundle takes that result and changes its tuning
 * alone. One wheel index ties a wheel's definition, collision shape and contact settings together,
 * so the small helpers and the loop must agree on the wheel order.
 */
#include "support/vehicle/SyntheticVehicleBundle.h"

#include "support/vehicle/DrivableCarTuning.h"

#include <array>

namespace vehicletest {

namespace synthetic_vehicle_bundle_detail {

// The order runs around the car rather than row by row, so indexes 0 and 1 are the front pair and
// 0 and 3 the left side. WheelPoint and the tests on i below depend on it.
constexpr std::array<VehicleWheelSurfaceId, 4> SurfaceIds{VehicleWheelSurfaceId::FrontLeft,
                                                          VehicleWheelSurfaceId::FrontRight,
                                                          VehicleWheelSurfaceId::RearRight,
                                                          VehicleWheelSurfaceId::RearLeft};

// Wheel 2, the rear right one, gets x 0.8 as it is neither 0 nor 3, then z -1.2 and y 0.45.
GmVec3 WheelPoint(u32 wheel)
{
    const float x = wheel == 0 || wheel == 3 ? -0.8f : 0.8f;
    const float z = wheel < 2 ? 1.4f : -1.2f;
    // The rear wheels sit a little higher, so the layout is not symmetric.
    const float y = wheel < 2 ? 0.4f : 0.45f;
    return {x, y, z};
}

VehicleCollisionShapeDefinition Shape(u32 surfaceType, const GmVec3& position, const GmVec3& halfExtents,
                                      EPlugSurfaceMaterialId material)
{
    VehicleCollisionShapeDefinition shape;
    shape.surfaceType = surfaceType;
    shape.localPose.SetIdentity();
    shape.localPose.translation = position;
    shape.localBounds.halfExtents = halfExtents;
    shape.surfaceMaterial = material;
    return shape;
}

// The scale goes into all four blendable values. The contact and feedback numbers are the same for
// each material, so two materials built here differ only by id, scale and use of the texture.
VehicleMaterialDefinition Material(u32 naturalId, float scale, bool usesTexture)
{
    VehicleMaterialDefinition material;
    material.naturalId = naturalId;
    material.blendableValues = {scale, scale, scale, scale};
    material.fakeContactPeriodX = 2.0f;
    material.fakeContactPeriodZ = 3.0f;
    material.fakeContactSpeedScale = 0.5f;
    material.fakeContactDepthMax = 0.02f;
    material.feedbackSpeedDivisor = 10.0f;
    material.feedbackScale = 0.25f;
    material.usesFakeContactTexture = usesTexture;
    return material;
}

// Two keys with one value make the curve flat: anything read between -1.0e6 and 1.0e6 interpolates
// to that same value.
ReplayTuningCurveDefinition Constant(float value)
{
    ReplayTuningCurveDefinition curve;
    curve.keys = {{-1.0e6f, value}, {1.0e6f, value}};
    return curve;
}

}  // namespace synthetic_vehicle_bundle_detail

DodoFormat::ReplayVehicleSourceBundle MakeSyntheticVehicleBundle()
{
    using namespace synthetic_vehicle_bundle_detail;
    DodoFormat::ReplayVehicleSourceBundle bundle;

    // The box reaches from y 0.7 to 1.3, while a front wheel sphere centred at 0.4 reaches up to
    // 0.8, so the two overlap slightly in height.
    bundle.solid.collisionModel.AddBodyShape(
        Shape(6, {0.0f, 1.0f, 0.0f}, {0.9f, 0.3f, 2.0f}, EPlugSurfaceMaterialId_Metal), std::nullopt);
    for (u32 i = 0; i < 4; ++i) {
        VehicleWheelDefinition wheel;
        wheel.surfaceId = SurfaceIds[i];
        wheel.rollingRadius = 0.4f;
        wheel.restSurfacePose.SetIdentity();
        wheel.restSurfacePose.translation = WheelPoint(i);
        wheel.initialSurfacePoint = WheelPoint(i);
        // The force acts straight below the wheel centre, at height 0.1 instead of 0.4 or 0.45.
        wheel.forceApplicationPoint = {WheelPoint(i).x, 0.1f, WheelPoint(i).z};
        // The role is converted from the index itself, so the enum's values have to follow the
        // wheel order of SurfaceIds.
        wheel.collisionRole = VehicleWheelCollisionRole(i);
        bundle.solid.wheels[i] = wheel;
        bundle.solid.collisionModel.SetWheelShape(
            wheel.collisionRole, Shape(0, WheelPoint(i), {0.4f, 0.4f, 0.4f}, EPlugSurfaceMaterialId_Rubber), 0u);

        VehicleWheelContactSettings contact;
        contact.surfaceId = SurfaceIds[i];
        contact.axle = i < 2 ? VehicleWheelAxle::Front : VehicleWheelAxle::Rear;
        // This holds for the rear wheels, indexes 2 and 3, and not for the front ones.
        contact.killsLateralSpeedOnContact = i >= 2;
        bundle.vehicle.wheelContactSettings[i] = contact;
    }

    ReplayVehicleTuningDefinition& tuning = bundle.tuning;
    // The defaults replace the whole tuning, so they must come before the single values below,
    // which they would otherwise overwrite.
    tuning = MakeDefaultVehicleTuningDefinition();
    tuning.suspension.wheelRestDamperAbsorb = 0.05f;
    tuning.bodyAirResponse.solidPhysicalMass = 1200.0f;
    tuning.bodyAirResponse.solidInertiaMass = 1500.0f;
    tuning.bodyAirResponse.solidInertiaBoxSize = {0.9f, 0.5f, 2.1f};
    tuning.bodyAirResponse.solidCenterZHalfExtentScale = 0.3f;
    tuning.bodyAirResponse.solidCenterYOffset = 0.35f;
    tuning.bodyAirResponse.solidPhysicalResponseCoefB = 0.25f;
    tuning.bodyAirResponse.groundedSolidFeedback1 = 1.5f;

    VehicleInitialParameters initial;
    // The water box has the same centre and half extents as the body shape above; a change to one
    // needs the same change in the other to keep them matched.
    initial.waterBoxLocal = {{0.0f, 1.0f, 0.0f}, {0.9f, 0.3f, 2.0f}};
    bundle.vehicle.initialParameters = initial;

    VehicleMaterialSetDefinition materials;
    materials.materials = {Material(EPlugSurfaceMaterialId_Concrete, 1.0f, false),
                           Material(EPlugSurfaceMaterialId_Dirt, 0.75f, true)};
    // The table has one entry per natural id and starts with index 0 throughout, so an id without
    // a material of its own falls back to Concrete. Only Dirt is pointed at index 1.
    materials.materialIndexByNaturalId.assign(EPlugSurfaceMaterialId_Count, 0u);
    materials.materialIndexByNaturalId[EPlugSurfaceMaterialId_Dirt] = 1u;
    VehicleFakeContactTextureDefinition texture;
    texture.rgbPixels.resize(VehicleFakeContactTexturePixelBytes);
    for (std::size_t i = 0; i < texture.rgbPixels.size(); ++i) {
        // The cast keeps the low byte: index 36 gives 252, and index 37 gives 259, stored as 3.
        // The pattern repeats after 256 bytes.
        texture.rgbPixels[i] = static_cast<u8>(i * 7u);
    }
    materials.fakeContactTexture = std::move(texture);
    bundle.vehicle.materials = std::move(materials);
    return bundle;
}

DodoFormat::ReplayVehicleSourceBundle MakeDrivableSyntheticVehicleBundle()
{
    using namespace synthetic_vehicle_bundle_detail;
    DodoFormat::ReplayVehicleSourceBundle bundle = MakeSyntheticVehicleBundle();
    // A reference into the local bundle, so the assignments below change what is returned.
    // Whatever they don't touch, such as the masses, keeps its value from the base car.
    ReplayVehicleTuningDefinition& tuning = bundle.tuning;
    tuning.bodyAirResponse.airborneSolidFeedback1 = 1.0f;
    tuning.handlingModel = ReplayVehicleHandlingModel::SlipResponse;
    tuning.wheelForceMode = ReplayVehicleWheelForceMode::FollowAbsorbWithImpulse;
    tuning.engineSpeedNorm = DrivableTopSpeed;
    tuning.gearedDrive.speedLimitForce = DrivableSpeedLimitForce;
    tuning.gearedDrive.lateralForceScale = DrivableLateralForceScale;
    // The named constants come from DrivableCarTuning.h, so a change there reaches this car too;
    // the plain numbers further down have to be changed here.
    tuning.curves.slipResponseAccelFromSpeed = Constant(DrivableDriveForce);
    tuning.curves.slipResponseSlippingAccelFromSpeed = Constant(DrivableSlippingDriveForce);
    tuning.curves.maxSideFrictionFromSpeed = Constant(DrivableSideFrictionMax);
    tuning.curves.steeringDriveTorqueFromSpeed = Constant(2.0f);
    tuning.curves.suspensionDamperAbsorbModulation = Constant(1.0f);
    tuning.suspension.wheelSpringCoef = DrivableSpringCoef;
    tuning.suspension.wheelDamperCoef = DrivableDamperCoef;
    tuning.suspension.damperModulationMaxAbsorb = -0.3f;
    tuning.suspension.wheelAbsorbFollowCoef = 10.0f;
    tuning.contactResponse.wheelContactImpulseOther = 0.2f;
    tuning.contactResponse.wheelContactImpulseMetal = 0.2f;
    return bundle;
}

}  // namespace vehicletest
