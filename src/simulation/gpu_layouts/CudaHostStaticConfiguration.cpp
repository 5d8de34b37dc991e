/*
 * Checks that the parts of a static configuration agree with each other before it is packed. Valid
 * goes from schema and counts to curves, transmission slices, shapes, water and texture, and stops
 * at the first mismatch. The packer depends on the result, because it uses the parent and archive
 * numbers tested here as array indexes.
 */
#include "simulation/gpu_layouts/CudaHostStaticConfiguration.h"

#include "engine/game/vehicle_definition/VehicleFakeContactTextureDefinition.h"

namespace vantorel::simulation {

namespace cuda_host_static_configuration_detail {

bool SliceInside(u32 first, u32 count, std::size_t size)
{
    return first <= size && count <= size - first;
}

// The contact texture has no limit here because Valid asks for an exact size.
bool CountsWithin(const CudaHostStaticConfiguration& c, const CudaStaticConfigurationBuildLimits& limits)
{
    return c.curveKeys.size() <= limits.maximumCurveKeys &&
           c.transmissionValues.size() <= limits.maximumTransmissionValues &&
           c.materials.size() <= limits.maximumMaterials &&
           c.materialIndexByNaturalId.size() <= limits.maximumMaterialRemapEntries &&
           c.collisionShapes.size() <= limits.maximumCollisionShapes &&
           c.forceFields.size() <= limits.maximumForceFields && c.waterOccupancy.size() <= limits.maximumWaterCells &&
           c.waterPlaneIndices.size() <= limits.maximumWaterCells &&
           c.waterPlanes.size() <= limits.maximumWaterPlanes;
}

bool WaterConsistent(const CudaHostStaticConfiguration& c)
{
    // Without water all three arrays must be empty. With it, a 4 by 3 grid needs 12 occupancy
    // bytes and either no plane indices or 12.
    if (c.water.present == 0) {
        return c.waterOccupancy.empty() && c.waterPlaneIndices.empty() && c.waterPlanes.empty();
    }
    // Widening comes before the product: 65536 by 65536 would wrap to 0 in 32 bits and match an
    // empty array.
    const u64 cells = u64{c.water.dimensions.x} * c.water.dimensions.y;
    return cells == c.waterOccupancy.size() && (c.waterPlaneIndices.empty() || c.waterPlaneIndices.size() == cells);
}

}  // namespace cuda_host_static_configuration_detail

void CudaHostStaticConfiguration::Clear()
{
    *this = CudaHostStaticConfiguration{};
}

bool CudaHostStaticConfiguration::Valid(const CudaStaticConfigurationBuildLimits& limits) const
{
    using namespace cuda_host_static_configuration_detail;
    if (schemaVersion != SchemaVersion || !CountsWithin(*this, limits)) {
        return false;
    }
    for (const CudaTuningCurve& curve : tuning.curves) {
        // Only 0 and 1 are accepted for interpolation, and a bit outside the one named mask
        // rejects the curve.
        if (!SliceInside(curve.firstKey, curve.keyCount, curveKeys.size()) || curve.interpolation > 1 ||
            (curve.reserved & ~CudaTuningCurvePositionsNondecreasing) != 0) {
            return false;
        }
    }
    for (u32 i = 0; i < CudaTransmissionArrayCount; ++i) {
        // The slices are held twice and only the copy inside tuning is packed, so the two must not
        // differ.
        const CudaTransmissionArray& slice = transmissionArrays[i];
        const CudaTransmissionArray& copy = tuning.gearedDrive.transmissionArrays[i];
        if (!SliceInside(slice.firstValue, slice.valueCount, transmissionValues.size()) ||
            slice.firstValue != copy.firstValue || slice.valueCount != copy.valueCount) {
            return false;
        }
    }
    for (u32 i = 0; i < collisionShapes.size(); ++i) {
        const CudaVehicleCollisionShape& shape = collisionShapes[i];
        // A parent must stand earlier in the array, which rules out cycles: shape 3 may name 0, 1
        // or 2. Since archiveOrder equals the position, it is also unique.
        if ((shape.parentShapeIndex != CudaNoShapeIndex && shape.parentShapeIndex >= i) || shape.archiveOrder != i ||
            (shape.wheelIndex != CudaNoShapeIndex && shape.wheelIndex >= VehicleWheelSetDefinition::OfficialWheelCount)) {
            return false;
        }
    }
    return WaterConsistent(*this) &&
           (fakeContactTextureRgb.empty() || fakeContactTextureRgb.size() == VehicleFakeContactTexturePixelBytes);
}

}  // namespace vantorel::simulation
