#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "engine/physics/surface/GmSurf.h"
#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"
#include "simulation/gpu_layouts/CudaVehicleStateRecords.h"

// Where the car's collision shapes are this step: each shape's world pose and
// the box the static broad phase tests it with, from the body's location, as
// the engine's collision tree computes them. The tree's root is placed at
// the identity under the body, each shape under its parent, and a shape's
// box is its surface's bounds grown by its children's boxes, then moved by
// its own pose and by its parent's world pose. A wheel's shape stands where
// the wheel's surface is now, not where the model put it. The car refreshes
// its tree each time its force pass moves the wheels; until it first has,
// a wheel's box is the one its binding centred on the wheel's force
// application point.
namespace vantorel::simulation::gpu_kernels {

enum class CarShapePlacementResult : u32 {
    Success = 0,
    // A shape kind the car's collision model does not build.
    UnsupportedShape = 1,
    // A parent that is not a later shape of the traversal order.
    InvalidHierarchy = 2,
    // A wheel shape of a wheel the state does not hold.
    MissingWheel = 3,
};

namespace car_shape_poses_detail {

// The bounds of the shape's surface in its own frame, as its geometry
// reports them.
VANTOREL_HOST_DEVICE inline bool SurfaceBounds(const CudaVehicleCollisionShape& shape, GmBoxAligned& out)
{
    const GmVec3& half = shape.localBounds.halfExtents;
    switch (static_cast<GmSurf::EGmSurfType>(shape.surfaceType)) {
    case GmSurf::EGmSurfType::Sphere:
        out = {{}, {half.y, half.y, half.y}};
        return true;
    case GmSurf::EGmSurfType::Ellipsoid:
        out = {{}, half};
        return true;
    case GmSurf::EGmSurfType::Box:
        out = shape.localBounds;
        return true;
    default:
        return false;
    }
}

}  // namespace car_shape_poses_detail

// The car's shapes in traversal order (every shape after its descendants,
// children of one parent in archive order) and the wheels whose surfaces
// place the wheel shapes.
struct CarShapes {
    const CudaVehicleCollisionShape* shapes = nullptr;
    u32 count = 0;
    const CudaWheelState* wheels = nullptr;
    u32 wheelCount = 0;

    VANTOREL_HOST_DEVICE const GmIso4& LocalPose(u32 k) const
    {
        const u32 wheel = shapes[k].wheelIndex;
        return wheel == CudaNoShapeIndex ? shapes[k].localPose : wheels[wheel].currentPose;
    }
};

// worldPoses and broadPhaseBounds get one entry per shape; the tree boxes
// are working storage of the same size.
VANTOREL_HOST_DEVICE inline CarShapePlacementResult PlaceCarShapes(const GmIso4& bodyLocation, const CarShapes& car,
                                                                   GmIso4* worldPoses, GmBoxAligned* treeBoxes,
                                                                   GmBoxAligned* broadPhaseBounds)
{
    namespace d = car_shape_poses_detail;
    const CudaVehicleCollisionShape* shapes = car.shapes;
    const u32 count = car.count;
    for (u32 k = 0; k < count; ++k) {
        const u32 parent = shapes[k].parentShapeIndex;
        if (parent != CudaNoShapeIndex && (parent <= k || parent >= count)) {
            return CarShapePlacementResult::InvalidHierarchy;
        }
        if (shapes[k].wheelIndex != CudaNoShapeIndex && shapes[k].wheelIndex >= car.wheelCount) {
            return CarShapePlacementResult::MissingWheel;
        }
        if (!d::SurfaceBounds(shapes[k], treeBoxes[k])) {
            return CarShapePlacementResult::UnsupportedShape;
        }
    }

    // Boxes bottom-up: a child is finished before its parent in the
    // traversal order, so each joins its parent's box in archive order.
    for (u32 k = 0; k < count; ++k) {
        const GmBoxAligned box = treeBoxes[k];
        treeBoxes[k].SetMult(box, car.LocalPose(k));
        const u32 wheel = shapes[k].wheelIndex;
        if (wheel != CudaNoShapeIndex && car.wheels[wheel].surfaceMovedByUpdate == 0) {
            treeBoxes[k].center = car.wheels[wheel].forceApplicationPoint;
        }
        const u32 parent = shapes[k].parentShapeIndex;
        if (parent != CudaNoShapeIndex && treeBoxes[k].IsValidForPlugTreeRefresh() != 0) {
            treeBoxes[parent].AddValidPlugTreeBox(treeBoxes[k]);
        }
    }

    // Poses top-down: parents come later in the traversal order.
    GmIso4 identity;
    identity.SetIdentity();
    GmIso4 root;
    root.SetMult(identity, bodyLocation);
    for (u32 k = count; k-- > 0;) {
        const u32 parent = shapes[k].parentShapeIndex;
        const GmIso4& parentPose = parent == CudaNoShapeIndex ? root : worldPoses[parent];
        worldPoses[k].SetMult(car.LocalPose(k), parentPose);
        broadPhaseBounds[k].SetMult(treeBoxes[k], parentPose);
    }
    return CarShapePlacementResult::Success;
}

}  // namespace vantorel::simulation::gpu_kernels
