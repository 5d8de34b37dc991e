#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmVec4.h"
#include "engine/game/vehicle_definition/ReplayDynaParameters.h"
#include "engine/game/vehicle_definition/VehicleInitialParameters.h"
#include "engine/game/vehicle_definition/VehicleMaterialDefinition.h"
#include "engine/game/vehicle_definition/VehicleWheelSetDefinition.h"
#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"

#include <array>
#include <vector>

namespace vantorel::simulation {

struct CudaStaticConfigurationBuildLimits {
    u32 maximumCurveKeys = 4096;
    u32 maximumTransmissionValues = 64;
    u32 maximumMaterials = 512;
    u32 maximumMaterialRemapEntries = 65536;
    u32 maximumCollisionShapes = 64;
    u32 maximumForceFields = 1024;
    u32 maximumWaterCells = 16777216;
    u32 maximumWaterPlanes = 256;
};

// Everything about the car and its environment that stays fixed during a
// run, as fixed blocks and flat arrays: a value pointing into nothing.
struct CudaHostStaticConfiguration {
    static constexpr u32 SchemaVersion = 2;

    u32 schemaVersion = SchemaVersion;
    // The hash of the configuration's packed image with this field zero.
    u64 deterministicHash = 0;
    VehicleInitialParameters initialParameters;
    ReplayDynaParameters dynaParameters;
    CudaVehicleTuning tuning;
    VehicleWheelSetDefinition wheels;
    float zoneLinearDampingCoefficient = 1.0f;
    float zoneAngularDampingCoefficient = 1.0f;
    CudaWaterGrid water;
    // Always equal to tuning.gearedDrive.transmissionArrays.
    std::array<CudaTransmissionArray, CudaTransmissionArrayCount> transmissionArrays{};
    std::vector<CudaTuningCurveKey> curveKeys;
    std::vector<float> transmissionValues;
    // In archive order.
    std::vector<CudaVehicleCollisionShape> collisionShapes;
    std::vector<VehicleMaterialDefinition> materials;
    std::vector<u32> materialIndexByNaturalId;
    // Empty, or 128 by 128 RGB pixels.
    std::vector<u8> fakeContactTextureRgb;
    std::vector<CudaForceField> forceFields;
    // One byte per grid cell: dry 0, water 1.
    std::vector<u8> waterOccupancy;
    std::vector<u8> waterPlaneIndices;
    std::vector<GmVec4> waterPlanes;

    void Clear();
    // Counts within the limits and every slice, parent, wheel and water
    // array consistent. Neither the hash nor the traversal order is checked.
    bool Valid(const CudaStaticConfigurationBuildLimits& limits = {}) const;
};

}  // namespace vantorel::simulation
