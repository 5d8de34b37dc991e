/*
 * Flattens a replay definition into one configuration whose variable-length parts sit in shared
 * arrays, addressed by a first index and a count. Build copies the fixed fields, then runs the Add
 * steps in turn, each checking its limit before it appends, and stops at the first failure. Shapes
 * must be added before their traversal order is assigned, and the hash is taken over the packed
 * image once the other parts are in place. The work happens in a local configuration, so a refused
 * source leaves the caller's destination as it was.
 */
#include "simulation/runtime/gpu/BuildCudaHostStaticConfiguration.h"

#include "engine/core/hash/Fnv1a64.h"
#include "simulation/gpu_layouts/CudaPackedStaticConfiguration.h"
#include "simulation/runtime/definition/ReplaySimulationDefinition.h"

#include <cmath>
#include <new>
#include <variant>

namespace vantorel::simulation {

namespace build_cuda_host_static_configuration_detail {

using Result = CudaStaticConfigurationBuildResult;

// Takes the fixed-size part of the drive tuning. The gear arrays have variable length and are left
// to AddTransmission, which stores their slices in the same output record.
void CopyGearedDrive(const ReplayVehicleGearedDriveTuning& source, CudaVehicleGearedDriveTuning& out)
{
    out.scalars = source;
    out.reverseSpeedNorm = source.transmission.reverseSpeedNorm;
    out.burnout = source.burnout;
    out.input = source.input;
}

// The two enums are widened to u32 for the flat record. The tuning curves are not touched here;
// AddCurves flattens them.
void CopyTuningScalars(const ReplayVehicleTuningDefinition& source, CudaVehicleTuning& out)
{
    out.engineSpeedNorm = source.engineSpeedNorm;
    out.lowSpeedFrictionMagnitude = source.lowSpeedFrictionMagnitude;
    out.lowSpeedLinearDamping = source.lowSpeedLinearDamping;
    out.wheelForceMode = static_cast<u32>(source.wheelForceMode);
    out.handlingModel = static_cast<u32>(source.handlingModel);
    out.visual = source.visual;
    out.steering = source.steering;
    out.suspension = source.suspension;
    out.contactResponse = source.contactResponse;
    out.bodyAirResponse = source.bodyAirResponse;
    out.radiusSteering = source.radiusSteering;
    out.slipResponse = source.slipResponse;
    out.water = source.water;
    out.turbo = source.turbo;
    out.feedback = source.feedback;
    CopyGearedDrive(source.gearedDrive, out.gearedDrive);
}

// Equal neighbours pass and so does an empty list, but a NaN or an infinity fails. Positions 0,
// 10, 10, 20 give true; 0, 10, 5 gives false at the third key.
bool PositionsNondecreasing(const std::vector<ReplayTuningCurveKey>& keys)
{
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!std::isfinite(keys[i].position) || (i > 0 && keys[i].position < keys[i - 1].position)) {
            return false;
        }
    }
    return true;
}

// Appends the keys of the present curves to one array and records where each curve starts. If the
// first curve has 3 keys and the second 2, their firstKey values are 0 and 3, and the third curve
// starts at 5 whether it is present or not.
Result AddCurves(const ReplayVehicleTuningCurves& source, CudaHostStaticConfiguration& out, u32 maximumKeys)
{
    for (u32 id = 0; id < CudaTuningCurveCount; ++id) {
        CudaTuningCurve& curve = out.tuning.curves[id];
        curve.firstKey = static_cast<u32>(out.curveKeys.size());
        curve.reserved = 0;
        const auto& slot = source.*ReplayVehicleTuningCurveSlots[id];
        if (!slot) {
            // An absent curve gets a valid start but no keys, and its keyCount stays as the new
            // configuration had it.
            curve.interpolation = 0;
            continue;
        }
        curve.interpolation = static_cast<u32>(slot->interpolation);
        // Comparing with the room left avoids a sum that could overflow. The subtraction cannot
        // wrap, because the array starts empty and each earlier append passed this same test. With
        // a maximum of 10 and 7 keys stored, 3 more fit and 4 are refused.
        if (slot->keys.size() > maximumKeys - out.curveKeys.size()) {
            return Result::CurveOverflow;
        }
        curve.keyCount = static_cast<u32>(slot->keys.size());
        for (const ReplayTuningCurveKey& key : slot->keys) {
            out.curveKeys.push_back({key.position, key.value});
        }
        // Keys out of order are no error here; the curve merely goes without the flag, so a reader
        // may rely on sorted positions only where the flag is set.
        if (PositionsNondecreasing(slot->keys)) {
            curve.reserved |= CudaTuningCurvePositionsNondecreasing;
        }
    }
    return Result::Success;
}

// Joins the six gear arrays end to end in transmissionValues and describes each by its offset and
// length. An empty array still gets a slice, with length 0.
Result AddTransmission(const ReplayVehicleTransmissionTuning& source, CudaHostStaticConfiguration& out,
                       u32 maximumValues)
{
    // The position in this list is the id under which a reader finds the array, so the order is
    // part of the layout and must not change on its own.
    const std::vector<float>* arrays[CudaTransmissionArrayCount] = {
        &source.gearSpeedRatio, &source.upshiftThreshold, &source.downshiftThreshold,
        &source.rpmWanted,      &source.targetInputBias,  &source.rpmDelta};
    for (u32 id = 0; id < CudaTransmissionArrayCount; ++id) {
        const std::vector<float>& values = *arrays[id];
        if (values.size() > maximumValues - out.transmissionValues.size()) {
            return Result::TransmissionOverflow;
        }
        const CudaTransmissionArray slice{static_cast<u32>(out.transmissionValues.size()),
                                          static_cast<u32>(values.size())};
        // The slice is stored both at the top level and inside the drive tuning, and the two
        // copies must agree.
        out.transmissionArrays[id] = slice;
        out.tuning.gearedDrive.transmissionArrays[id] = slice;
        out.transmissionValues.insert(out.transmissionValues.end(), values.begin(), values.end());
    }
    return Result::Success;
}

// Copies the shapes in archive order, so that a shape's index in the output equals its index in
// the source and parent indices can be taken over unchanged.
Result AddCollisionShapes(const VehicleSimulationDefinition& vehicle, CudaHostStaticConfiguration& out, u32 maximum)
{
    const std::vector<VehicleCollisionShapeEntry>& entries = vehicle.collisionModel.ShapesInArchiveOrder();
    if (entries.size() > maximum) {
        return Result::CollisionShapeOverflow;
    }
    for (u32 i = 0; i < entries.size(); ++i) {
        const VehicleCollisionShapeEntry& entry = entries[i];
        CudaVehicleCollisionShape shape;
        shape.surfaceType = entry.shape.surfaceType;
        shape.localPose = entry.shape.localPose;
        shape.localBounds = entry.shape.localBounds;
        shape.localMaterial = entry.shape.localMaterial.Index();
        shape.surfaceMaterial = static_cast<u32>(entry.shape.surfaceMaterial);
        if (entry.wheelRole) {
            // The first wheel with the shape's role wins. The test after the loop relies on a new
            // shape's wheelIndex starting as CudaNoShapeIndex: a role that no wheel has leaves it
            // so, and the source is refused.
            for (u32 w = 0; w < VehicleWheelSetDefinition::OfficialWheelCount; ++w) {
                if (vehicle.wheels.wheels[w].collisionRole == *entry.wheelRole) {
                    shape.wheelIndex = w;
                    break;
                }
            }
            if (shape.wheelIndex == CudaNoShapeIndex) {
                return Result::InvalidSource;
            }
        }
        shape.archiveOrder = i;
        if (!entry.parentShapeIndex) {
            shape.bodyPose = shape.localPose;
        } else {
            // A parent must stand before its child. This makes the parent's body pose ready when
            // it is read below, and it rules out cycles, so AssignTraversalOrder reaches each
            // shape from some root.
            if (*entry.parentShapeIndex >= i) {
                return Result::InvalidSource;
            }
            shape.parentShapeIndex = *entry.parentShapeIndex;
            // The parent's pose is already relative to the body, so a single product is enough at
            // any depth of nesting.
            shape.bodyPose.SetMult(shape.localPose, out.collisionShapes[shape.parentShapeIndex].bodyPose);
        }
        out.collisionShapes.push_back(shape);
    }
    return Result::Success;
}

// Post-order over each root in archive order, children in ascending index.
void AssignTraversalOrder(std::vector<CudaVehicleCollisionShape>& shapes)
{
    // Indices are added in rising order, which keeps each child list ascending. If shapes 1 and 2
    // are children of 0, and 3 is a child of 1, then shape 3 gets number 0, shape 1 gets 1, shape
    // 2 gets 2 and shape 0 gets 3.
    std::vector<std::vector<u32>> children(shapes.size());
    for (u32 i = 0; i < shapes.size(); ++i) {
        if (shapes[i].parentShapeIndex != CudaNoShapeIndex) {
            children[shapes[i].parentShapeIndex].push_back(i);
        }
    }
    u32 counter = 0;
    // An explicit stack: (shape, next child to visit).
    std::vector<std::pair<u32, u32>> stack;
    for (u32 root = 0; root < shapes.size(); ++root) {
        if (shapes[root].parentShapeIndex != CudaNoShapeIndex) {
            continue;
        }
        stack.push_back({root, 0});
        while (!stack.empty()) {
            // These references point into the stack and may dangle after a push. The child is
            // therefore copied out and next advanced before the push, and the loop takes fresh
            // references on its next round.
            auto& [shape, next] = stack.back();
            if (next < children[shape].size()) {
                const u32 child = children[shape][next++];
                stack.push_back({child, 0});
                continue;
            }
            // Reached when no child is left to visit, so a shape's number is higher than those of
            // its descendants.
            shapes[shape].traversalOrder = counter++;
            stack.pop_back();
        }
    }
}

// Both sizes are checked before anything is copied. The contact texture is optional, and without
// one the pixel array is left alone.
Result AddMaterials(const VehicleMaterialSetDefinition& source, CudaHostStaticConfiguration& out,
                    const CudaStaticConfigurationBuildLimits& limits)
{
    if (source.materials.size() > limits.maximumMaterials ||
        source.materialIndexByNaturalId.size() > limits.maximumMaterialRemapEntries) {
        return Result::MaterialOverflow;
    }
    out.materials = source.materials;
    out.materialIndexByNaturalId = source.materialIndexByNaturalId;
    if (source.fakeContactTexture) {
        out.fakeContactTextureRgb = source.fakeContactTexture->rgbPixels;
    }
    return Result::Success;
}

// Turns each variant into one flat record with a type tag. The tag decides how vector is read: an
// acceleration for a uniform field, the center for a ball. Radius and strength are set for a ball
// alone.
Result AddForceFields(const ReplayEnvironmentDefinition& environment, CudaHostStaticConfiguration& out, u32 maximum)
{
    if (environment.forceFields.size() > maximum) {
        return Result::ForceFieldOverflow;
    }
    for (const ReplayForceFieldDefinition& field : environment.forceFields) {
        CudaForceField flat;
        if (const auto* uniform = std::get_if<ReplayUniformForceFieldDefinition>(&field)) {
            flat.type = CudaForceFieldType::Uniform;
            flat.vector = uniform->acceleration;
        } else if (const auto* ball = std::get_if<ReplayBallForceFieldDefinition>(&field)) {
            flat.type = CudaForceFieldType::Ball;
            flat.vector = ball->center;
            flat.radius = ball->radius;
            flat.strength = ball->strength;
        } else {
            return Result::InvalidSource;
        }
        out.forceFields.push_back(flat);
    }
    return Result::Success;
}

// A map without water is a success and leaves the water record untouched, so its present mark is
// set only further down, after the checks.
Result AddWater(const ReplayEnvironmentDefinition& environment, CudaHostStaticConfiguration& out,
                const CudaStaticConfigurationBuildLimits& limits)
{
    if (!environment.water) {
        return Result::Success;
    }
    const WaterOccupancyGrid& grid = environment.water->OccupancyGrid();
    // The product is formed in 64 bits; in 32 bits a grid of 65536 by 65536 would wrap to 0 and
    // pass the limit.
    const u64 cells = u64{grid.dimensions.x} * grid.dimensions.y;
    // The cell array must match the dimensions, while the plane indices may be missing altogether
    // or have one entry per cell. A mismatch is reported with the same result as too many cells.
    if (cells > limits.maximumWaterCells || grid.cells.size() != cells ||
        (!grid.planeIndices.empty() && grid.planeIndices.size() != cells)) {
        return Result::WaterCellOverflow;
    }
    if (grid.planes.size() > limits.maximumWaterPlanes) {
        return Result::WaterPlaneOverflow;
    }
    CudaWaterGrid& water = out.water;
    water.present = 1;
    water.cellSize = grid.cellSize;
    water.origin = grid.origin;
    water.dimensions = grid.dimensions;
    water.outsideOccupancy = static_cast<u32>(grid.outside);
    water.outsidePlaneIndex = grid.outsidePlaneIndex;
    water.surfaceHeight = environment.water->SurfaceHeight();
    water.secondaryCullHeight = environment.water->SecondaryCullHeight();
    out.waterOccupancy.reserve(grid.cells.size());
    for (const WaterOccupancy cell : grid.cells) {
        out.waterOccupancy.push_back(static_cast<u8>(cell));
    }
    out.waterPlaneIndices = grid.planeIndices;
    out.waterPlanes = grid.planes;
    return Result::Success;
}

// Runs the steps in an order their data needs and keeps the first failure as the result.
Result Build(const ReplaySimulationDefinition& source, CudaHostStaticConfiguration& destination,
             const CudaStaticConfigurationBuildLimits& limits)
{
    const VehicleSimulationDefinition& vehicle = source.vehicle;
    CudaHostStaticConfiguration configuration;
    configuration.initialParameters = vehicle.initialParameters;
    configuration.dynaParameters = vehicle.dynaParameters;
    configuration.wheels = vehicle.wheels;
    configuration.zoneLinearDampingCoefficient = source.environment.zoneLinearDampingCoefficient;
    configuration.zoneAngularDampingCoefficient = source.environment.zoneAngularDampingCoefficient;
    CopyTuningScalars(vehicle.tuning, configuration.tuning);
    Result result = AddCurves(vehicle.tuning.curves, configuration, limits.maximumCurveKeys);
    if (result == Result::Success) {
        result = AddTransmission(vehicle.tuning.gearedDrive.transmission, configuration,
                                 limits.maximumTransmissionValues);
    }
    if (result == Result::Success) {
        result = AddCollisionShapes(vehicle, configuration, limits.maximumCollisionShapes);
    }
    if (result == Result::Success) {
        // The traversal needs the complete shape list with checked parents, so it waits for
        // AddCollisionShapes to succeed.
        AssignTraversalOrder(configuration.collisionShapes);
        result = AddMaterials(vehicle.materials, configuration, limits);
    }
    if (result == Result::Success) {
        result = AddForceFields(source.environment, configuration, limits.maximumForceFields);
    }
    if (result == Result::Success) {
        result = AddWater(source.environment, configuration, limits);
    }
    if (result != Result::Success) {
        return result;
    }
    std::vector<u8> image;
    if (!PackCudaStaticConfiguration(configuration, &image)) {
        return Result::InvalidSource;
    }
    // The image was packed while deterministicHash still had its initial value, so the hash does
    // not depend on itself. Valid runs afterwards and sees the finished configuration.
    configuration.deterministicHash = dodo::hash::Fnv1a64(image.data(), image.size());
    if (!configuration.Valid(limits)) {
        return Result::InvalidSource;
    }
    // The one write to the destination, made after the last check that can refuse the source.
    destination = std::move(configuration);
    return Result::Success;
}

}  // namespace build_cuda_host_static_configuration_detail

CudaStaticConfigurationBuildResult BuildCudaHostStaticConfiguration(const ReplaySimulationDefinition& source,
                                                                    CudaHostStaticConfiguration* destination,
                                                                    const CudaStaticConfigurationBuildLimits& limits) noexcept
{
    using Result = CudaStaticConfigurationBuildResult;
    const VehicleSimulationDefinition& vehicle = source.vehicle;
    try {
        // The null test comes first because the destination is dereferenced for the call to Build.
        if (destination == nullptr || !vehicle.wheels.IsComplete() || !vehicle.collisionModel.IsComplete() ||
            !vehicle.materials.IsValid()) {
            return Result::InvalidSource;
        }
        return build_cuda_host_static_configuration_detail::Build(source, *destination, limits);
    } catch (const std::bad_alloc&) {
        // Running out of memory says nothing about the source, so it has its own result. This
        // handler must stand before the catch-all, which would otherwise take the exception.
        return Result::AllocationFailed;
    } catch (...) {
        // The builder's door: any other escape refuses the source.
        return Result::InvalidSource;
    }
}

}  // namespace vantorel::simulation
