#pragma once

#include "engine/core/Types.h"
#include "simulation/gpu_layouts/CudaHostStaticConfiguration.h"
#include "simulation/gpu_layouts/CudaPackedImage.h"

#include <cstddef>
#include <vector>

namespace vantorel::simulation {

using CudaStaticConfigurationSection = CudaImageSection;

// The start of a packed static configuration: every fixed block at a fixed
// place, then the ten sections from byte 1728.
struct CudaPackedStaticConfigurationHeader {
    static constexpr u64 Magic = CudaImageMagic("KZCUDACF");
    static constexpr u32 SchemaVersion = 2;

    u64 magic = Magic;
    u32 schemaVersion = SchemaVersion;
    u32 headerSize = 1728;
    u64 totalSize = 0;
    u64 deterministicHash = 0;
    VehicleInitialParameters initialParameters;
    ReplayDynaParameters dynaParameters;
    CudaVehicleTuning tuning;
    VehicleWheelSetDefinition wheels;
    float zoneLinearDampingCoefficient = 1.0f;
    float zoneAngularDampingCoefficient = 1.0f;
    CudaWaterGrid water;
    CudaStaticConfigurationSection curveKeys;
    CudaStaticConfigurationSection transmissionValues;
    // In traversal order, parents as image positions.
    CudaStaticConfigurationSection collisionShapes;
    CudaStaticConfigurationSection materials;
    CudaStaticConfigurationSection materialIndexByNaturalId;
    CudaStaticConfigurationSection fakeContactTextureRgb;
    CudaStaticConfigurationSection forceFields;
    CudaStaticConfigurationSection waterOccupancy;
    CudaStaticConfigurationSection waterPlaneIndices;
    CudaStaticConfigurationSection waterPlanes;
};

static_assert(CudaPackedStaticConfigurationHeader::Magic == 0x4B5A435544414346ull);
static_assert(sizeof(CudaPackedStaticConfigurationHeader) == 1728);
static_assert(alignof(CudaPackedStaticConfigurationHeader) == 8);
static_assert(offsetof(CudaPackedStaticConfigurationHeader, deterministicHash) == 24);
static_assert(offsetof(CudaPackedStaticConfigurationHeader, initialParameters) == 32);
static_assert(offsetof(CudaPackedStaticConfigurationHeader, dynaParameters) == 64);
static_assert(offsetof(CudaPackedStaticConfigurationHeader, tuning) == 132);
static_assert(offsetof(CudaPackedStaticConfigurationHeader, tuning) +
                  offsetof(CudaVehicleTuning, gearedDrive) + offsetof(CudaVehicleGearedDriveTuning, transmissionArrays) ==
              668);
static_assert(offsetof(CudaPackedStaticConfigurationHeader, tuning) + offsetof(CudaVehicleTuning, curves) == 760);
static_assert(offsetof(CudaPackedStaticConfigurationHeader, wheels) == 1176);
static_assert(offsetof(CudaPackedStaticConfigurationHeader, zoneLinearDampingCoefficient) == 1516);
static_assert(offsetof(CudaPackedStaticConfigurationHeader, zoneAngularDampingCoefficient) == 1520);
static_assert(offsetof(CudaPackedStaticConfigurationHeader, water) == 1524);
static_assert(offsetof(CudaPackedStaticConfigurationHeader, curveKeys) == 1568);
static_assert(offsetof(CudaPackedStaticConfigurationHeader, collisionShapes) == 1600);
static_assert(offsetof(CudaPackedStaticConfigurationHeader, fakeContactTextureRgb) == 1648);
static_assert(offsetof(CudaPackedStaticConfigurationHeader, waterPlanes) == 1712);

// Lays a valid configuration (default limits) out as one block. The image is
// a pure function of the field values: every gap is zero. On failure
// neither output is touched.
bool PackCudaStaticConfiguration(const CudaHostStaticConfiguration& source, std::vector<u8>* destination,
                                 CudaPackedStaticConfigurationHeader* header = nullptr) noexcept;

}  // namespace vantorel::simulation
