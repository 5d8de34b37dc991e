#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/binary32/Binary32Narrowing.h"
#include "engine/core/binary32/PortableElementaryFunctions.h"
#include "engine/core/math/GmScalar.h"
#include "engine/game/vehicle_definition/VehicleMaterialDefinition.h"
#include "engine/vehicle/CSceneVehicleMaterial.h"
#include "engine/vehicle/car/CarSlopeAdherence.h"
#include "simulation/gpu_kernels/VehicleConstants.h"
#include "simulation/gpu_kernels/VehicleForceApplication.h"
#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"
#include "simulation/gpu_layouts/CudaVehicleStateRecords.h"

// What the car's force computation reads of the ground before the handling
// model runs: the ground's material values under the touching wheels, the
// adherence the body's tilt leaves, the front wheels' steer angle, and the
// contact summaries. Over the candidate's vehicle record and the car's
// material tables of the static configuration.
namespace vantorel::simulation::gpu_kernels {

using VehicleMaterialValues = CSceneVehicleMaterial::SBlendableVals;

// The car's materials and the surface-material remap onto them.
struct VehicleMaterialTables {
    const VehicleMaterialDefinition* materials = nullptr;
    u32 materialCount = 0;
    const u32* indexByNaturalId = nullptr;
    u32 indexCount = 0;
};

namespace vehicle_ground_detail {

using namespace vehicle_constants;

// The arcsine, its argument held just inside [-1, 1].
VANTOREL_HOST_DEVICE inline float AsinSafe(float value)
{
    if (value < -AsinSafeLimit) {
        return -AsinSafeHalfPi;
    }
    if (value > AsinSafeLimit) {
        return AsinSafeHalfPi;
    }
    return binary32_portable::Asin(value);
}

}  // namespace vehicle_ground_detail

// The car's material serving a surface material, through the remap; null
// for a remap onto no material.
VANTOREL_HOST_DEVICE inline const VehicleMaterialDefinition* MaterialFor(const VehicleMaterialTables& tables,
                                                                         u32 materialId)
{
    const u32 index = materialId < tables.indexCount ? tables.indexByNaturalId[materialId] : 0;
    return index < tables.materialCount ? &tables.materials[index] : nullptr;
}

// A surface material's values through the remap; zeros for a remap onto no material.
VANTOREL_HOST_DEVICE inline VehicleMaterialValues MaterialValuesFor(const VehicleMaterialTables& tables, u32 materialId)
{
    const VehicleMaterialDefinition* material = MaterialFor(tables, materialId);
    if (material == nullptr) {
        return {};
    }
    const GmVec4& values = material->blendableValues;
    return {values.x, values.y, values.z, values.w};
}

struct GroundMaterial {
    VehicleMaterialValues values;
    bool present = false;
};

// The ground's values as the car reads them: the first wheel's material
// (concrete when it touches nothing) summed once per touching wheel and
// divided by their count.
VANTOREL_HOST_DEVICE inline GroundMaterial GroundMaterialValues(const CudaVehicleState& car,
                                                               const VehicleMaterialTables& tables)
{
    GroundMaterial ground;
    if (car.wheels.count == 0) {
        return ground;
    }
    const CudaSimulationWheel::SRealTimeState& first = car.wheels.values[0].realTime;
    const VehicleMaterialValues wheel0 =
        MaterialValuesFor(tables, first.contactPresent ? first.contactMaterial : EPlugSurfaceMaterialId_Concrete);
    VehicleMaterialValues& out = ground.values;
    u32 touching = 0;
    for (u32 w = 0; w < car.wheels.count; ++w) {
        if (!car.wheels.values[w].realTime.contactPresent) {
            continue;
        }
        out = {out.x + wheel0.x, out.y + wheel0.y, out.z + wheel0.z, out.w + wheel0.w};
        ground.present = true;
        ++touching;
    }
    if (touching > 0) {
        const float inverse = 1.0f / Binary32::NarrowDouble(static_cast<double>(touching));
        out = {out.x * inverse, out.y * inverse, out.z * inverse, out.w * inverse};
    }
    return ground;
}

// The side-grip (first) and drive (second) adherence the body's tilt leaves,
// from the body's force before the car's own; both untouched for a force too
// short to give a direction.
VANTOREL_HOST_DEVICE inline void SlopeAdherence(const CudaVehicleTuning& tuning, const GmVec3& normal, float& first,
                                                float& second)
{
    scene_vehicle_car::SlopeAdherence(tuning.bodyAirResponse, normal, first, second);
}

// The front wheels' steer angle for the steering at forward speed z.
VANTOREL_HOST_DEVICE inline float VisualSteerYaw(const CudaVehicleState& car, const CudaVehicleTuning& tuning, float z)
{
    namespace d = vehicle_ground_detail;
    const float denominator = GmMath::Abs(z) * tuning.visual.wheelSpeedScale + tuning.visual.wheelSpeedBase;
    const float angle = !(denominator < d::ScalarEpsilon) ? d::AsinSafe(1.0f / denominator) : 0.0f;
    return -car.controls.currentSteering * angle;
}

struct WheelContactSummary {
    bool anyContact = false;
    bool sideSpeedKill = false;
};

// Whether a wheel touches, and whether a touching wheel kills the side speed.
VANTOREL_HOST_DEVICE inline WheelContactSummary SummarizeWheelContacts(const CudaVehicleState& car)
{
    WheelContactSummary summary;
    for (u32 w = 0; w < car.wheels.count; ++w) {
        const CudaWheelState& wheel = car.wheels.values[w];
        if (!wheel.realTime.contactPresent) {
            continue;
        }
        summary.anyContact = true;
        if (wheel.killsLateralSpeedOnContact) {
            summary.sideSpeedKill = true;
        }
    }
    return summary;
}

// Part of the car's state that nothing in the step reads; kept while airborne.
VANTOREL_HOST_DEVICE inline void UpdateLowSpeedFeedback(CudaVehicleState& car, const CudaVehicleTuning& tuning,
                                                        bool anyContact)
{
    if (!anyContact) {
        return;
    }
    car.engine.lowSpeedFeedbackForce = (-car.controls.lowSpeedGateB * car.engine.lowSpeedFeedbackGateScale) -
                                       tuning.lowSpeedFrictionMagnitude * car.engine.lowSpeedFeedbackFrictionScale;
}

// The body's gravity scale and fluid friction for the next physics step:
// grounded or airborne, as the tuning sets them, and the body's dynamics
// parameters refreshed from its physical parameters.
VANTOREL_HOST_DEVICE inline void UpdateBodyForGroundContact(CudaDynamicBodyState& body, const CudaVehicleTuning& tuning,
                                                            bool groundContact)
{
    const ReplayVehicleTuningBodyAirResponse& air = tuning.bodyAirResponse;
    CPlugPhysicalParameters& physical = body.physicalParameters;
    physical.vehicleContactFeedbackScale = groundContact ? air.groundedSolidFeedback1 : air.airborneSolidFeedback1;
    physical.linearFluidFriction = groundContact ? 0.0f : air.airborneSolidFeedback0;
    RefreshBodyParameters(body);
}

}  // namespace vantorel::simulation::gpu_kernels
