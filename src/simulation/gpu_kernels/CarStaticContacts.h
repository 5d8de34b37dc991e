#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "engine/physics/collision/CollisionResponseOrder.h"
#include "engine/physics/collision/GmSurfPairRoutes.h"
#include "engine/physics/collision/PrimitivePairQueries.h"
#include "engine/physics/collision/SphereContactMerge.h"
#include "engine/physics/surface/GmSurf.h"
#include "simulation/gpu_kernels/CarShapePoses.h"
#include "simulation/gpu_kernels/StaticBroadPhase.h"
#include "simulation/gpu_kernels/StaticMeshQueries.h"
#include "simulation/gpu_layouts/CudaCollisionLayout.h"
#include "simulation/gpu_layouts/CudaSceneRecords.h"
#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"

// The car's contacts with the static scene in one detection, in the order
// the collision response takes them: every target group's tree walked for
// each shape in traversal order, each met surface queried by the engine's
// own pair queries, the spheres' and ellipsoids' contacts thinned as their own buffers are merged, then
// sorted.
namespace vantorel::simulation::gpu_kernels {

// The scene's arrays as the device holds them.
struct FlatStaticScene {
    const CudaSceneSurface* surfaces = nullptr;
    const GmVec3* vertices = nullptr;
    const CudaSceneTriangle* triangles = nullptr;
    const CudaSceneOctreeCell* octreeCells = nullptr;
    const CudaSceneAccelerationCell* accelerationCells = nullptr;
    CudaSceneAccelerationRange accelerationGroups[CudaSceneCollisionGroupCount]{};

    VANTOREL_HOST_DEVICE FlatStaticMesh Mesh(const CudaSceneSurface& surface) const
    {
        return {vertices + surface.firstVertex, triangles + surface.firstTriangle,
                octreeCells + surface.firstOctreeCell, surface.octreeCellCount, surface.localToWorld};
    }
};

// The car's shapes with working storage for their placement, one entry per
// shape each.
struct CarShapeSet {
    CarShapes shapes;
    GmIso4* worldPoses = nullptr;
    GmBoxAligned* treeBoxes = nullptr;
    GmBoxAligned* broadPhaseBounds = nullptr;
};

// Arrays of one capacity: the detection's raw contacts with the shape and the
// surface of each, then the merged and sorted contacts.
struct CarContactStorage {
    MeshContact* raw = nullptr;
    u32* rawShapes = nullptr;
    u32* rawSurfaces = nullptr;
    cuda::collision::CudaCollision* contacts = nullptr;
    u32 capacity = 0;
};

struct CarStaticContactsResult {
    cuda::collision::Status status = cuda::collision::Status::Success;
    cuda::collision::OverflowReason overflowReason = cuda::collision::OverflowReason::None;
    u32 count = 0;
};

// The most shapes a car may have here: the static configuration's default
// limit.
inline constexpr u32 CarShapeCapacity = 64;

namespace car_static_contacts_detail {

using cuda::collision::CudaCollision;

// Every shape the car's collision model builds takes local material 0.
inline constexpr u16 CarShapeLocalMaterial = 0;

VANTOREL_HOST_DEVICE inline bool UsesSphereContactBuffer(const CudaVehicleCollisionShape& shape)
{
    const auto type = static_cast<GmSurf::EGmSurfType>(shape.surfaceType);
    return type == GmSurf::EGmSurfType::Sphere || type == GmSurf::EGmSurfType::Ellipsoid;
}

VANTOREL_HOST_DEVICE inline primitive_pair_queries::PolygonShape<u16> PolygonOf(const CudaSceneSurface& surface)
{
    return {surface.polygonVertices, surface.polygonVertexCount, surface.polygonNormal, surface.polygonBackSide != 0,
            surface.primitiveMaterial};
}

// The car's shape against one static surface through the engine's pair
// routes, the car on side A: 1 when it added contacts.
VANTOREL_HOST_DEVICE inline int Query(const CudaVehicleCollisionShape& shape, const GmIso4& pose,
                                      const FlatStaticScene& scene, const CudaSceneSurface& surface,
                                      MeshContactSink& sink)
{
    namespace q = primitive_pair_queries;
    using Kind = GmSurf::EGmSurfType;
    using R = GmSurfPairRoutine;
    const Kind carKind = static_cast<Kind>(shape.surfaceType);
    const GmSurfPairRoute route = GmSurfPairRouteOf(carKind, static_cast<Kind>(surface.type));
    const GmVec3& half = shape.localBounds.halfExtents;
    const GmIso4& at = surface.localToWorld;
    const u16 material = surface.primitiveMaterial;
    const u16 carMaterial = CarShapeLocalMaterial;
    FreshContactSink fresh{sink};
    const u32 firstNew = sink.count;
    int hit = 0;
    switch (route.routine) {
    case R::SphereSphere:
        hit = q::CollideSphereSphere(pose.translation, half.y, carMaterial, at.translation, surface.sphereRadius,
                                     material, fresh);
        break;
    case R::SphereEllipsoid:
        hit = route.reversed ? q::CollideSphereEllipsoid(at.translation, surface.sphereRadius, material,
                                                         pose.translation, half, carMaterial, fresh)
                             : q::CollideSphereEllipsoid(pose.translation, half.y, carMaterial, at.translation,
                                                         surface.ellipsoidRadii, material, fresh);
        break;
    case R::SphereBox:
        hit = route.reversed ? q::CollideSphereBox(at.translation, surface.sphereRadius, material, pose,
                                                   shape.localBounds.center, half, carMaterial, fresh)
                             : q::CollideSphereBox(pose.translation, half.y, carMaterial, at, surface.boxCenter,
                                                   surface.boxHalfExtents, material, fresh);
        break;
    case R::BoxBox:
        hit = q::CollideBoxBox(pose, shape.localBounds.center, half, carMaterial, at, surface.boxCenter,
                               surface.boxHalfExtents, material, fresh);
        break;
    case R::SpherePolygon:
        hit = q::CollideSpherePolygon(&pose, half.y, carMaterial, &at, PolygonOf(surface), fresh);
        break;
    case R::EllipsoidPolygon:
        hit = q::CollideEllipsoidPolygon(&pose, half, carMaterial, &at, PolygonOf(surface), fresh);
        break;
    case R::SphereMesh:
        return CollideSphereWithStaticMesh(pose, half.y, carMaterial, scene.Mesh(surface), sink);
    case R::EllipsoidMesh:
        return CollideEllipsoidWithStaticMesh(pose, half, carMaterial, scene.Mesh(surface), sink);
    case R::BoxMesh:
        return CollideBoxWithStaticMesh(pose, shape.localBounds.center, half, carMaterial, scene.Mesh(surface), sink);
    default:
        // The car builds no mesh shape, and the other pairs have no query.
        return 0;
    }
    if (hit != 0 && route.reversed) {
        for (u32 c = firstNew; c < sink.count; ++c) {
            q::NegateContact(sink.contacts[c]);
        }
    }
    return hit;
}

VANTOREL_HOST_DEVICE inline CudaCollision Tagged(const MeshContact& contact, u32 shape, u32 surface,
                                                 const FlatStaticScene& scene)
{
    CudaCollision out;
    out.separation = contact.separation;
    out.impulseNormal = contact.impulseNormal;
    out.contactPoint = contact.contactPoint;
    out.materialA = contact.localMaterialA;
    out.materialB = contact.localMaterialB;
    out.sphereMergePrimary = contact.sphereMergePrimary ? 1 : 0;
    out.extraNegated = contact.extraNegated;
    out.movingShapeIndex = shape;
    out.staticSurfaceIndex = surface;
    out.staticActorIndex = scene.surfaces[surface].actorIndex;
    return out;
}

// Builds the response's list from the raw contacts, tagged as it goes.
struct Merger {
    const CarContactStorage& storage;
    const FlatStaticScene& scene;
    u32 rawCount;
    u32 count = 0;

    VANTOREL_HOST_DEVICE void Append(u32 index)
    {
        storage.contacts[count++] =
            Tagged(storage.raw[index], storage.rawShapes[index], storage.rawSurfaces[index], scene);
    }

    // The shape's primaries, then each other contact that none of them
    // stands for.
    VANTOREL_HOST_DEVICE void MergeShape(u32 shape)
    {
        const u32 first = count;
        for (u32 i = 0; i < rawCount; ++i) {
            if (storage.rawShapes[i] == shape && storage.raw[i].sphereMergePrimary) {
                Append(i);
            }
        }
        const u32 end = count;
        for (u32 i = 0; i < rawCount; ++i) {
            if (storage.rawShapes[i] != shape || storage.raw[i].sphereMergePrimary) {
                continue;
            }
            bool covered = false;
            for (u32 j = first; j < end && !covered; ++j) {
                covered = sphere_contact_merge::IsCoveredBy(storage.raw[i], storage.contacts[j]);
            }
            if (!covered) {
                Append(i);
            }
        }
    }
};

}  // namespace car_static_contacts_detail

// The contacts of the car at bodyLocation with the static scene, sorted for
// the response, in storage.contacts. A full storage ends the detection with
// that status, and so do more shapes than the car may have or shapes that
// cannot be placed.
VANTOREL_SHARED_DEVICE_BODY VANTOREL_HOST_DEVICE inline CarStaticContactsResult DetectCarStaticContacts(const GmIso4& bodyLocation,
                                                                            const CarShapeSet& car,
                                                                            const FlatStaticScene& scene,
                                                                            const CarContactStorage& storage)
{
    namespace d = car_static_contacts_detail;
    using cuda::collision::OverflowReason;
    using cuda::collision::Status;
    CarStaticContactsResult result;
    const u32 shapeCount = car.shapes.count;
    if (shapeCount > CarShapeCapacity ||
        PlaceCarShapes(bodyLocation, car.shapes, car.worldPoses, car.treeBoxes, car.broadPhaseBounds) !=
            CarShapePlacementResult::Success) {
        result.status = Status::UnsupportedGeometry;
        return result;
    }

    // Shapes with their own contact buffer, in the order of their first hit.
    u32 queuedShapes[CarShapeCapacity];
    u32 queuedCount = 0;
    MeshContactSink sink{storage.raw, storage.capacity};
    for (u32 g = 0; g < CarStaticTargetGroupCount && result.status == Status::Success; ++g) {
        const CudaSceneAccelerationRange& group = scene.accelerationGroups[CarStaticTargetGroup(g) - 1];
        if (!StaticGroupHasSurfaces(group)) {
            continue;
        }
        for (u32 k = 0; k < shapeCount && result.status == Status::Success; ++k) {
            const CudaVehicleCollisionShape& shape = car.shapes.shapes[k];
            ForEachStaticSurfaceMet(scene.accelerationCells, group, car.broadPhaseBounds[k], [&](u32 surface) {
                if (result.status != Status::Success) {
                    return;
                }
                const u32 firstNew = sink.count;
                const int hit = d::Query(shape, car.worldPoses[k], scene, scene.surfaces[surface], sink);
                if (sink.overflow) {
                    result.status = Status::Overflow;
                    result.overflowReason = OverflowReason::CollisionCapacity;
                    return;
                }
                for (u32 c = firstNew; c < sink.count; ++c) {
                    storage.rawShapes[c] = k;
                    storage.rawSurfaces[c] = surface;
                }
                if (hit == 0 || !d::UsesSphereContactBuffer(shape)) {
                    return;
                }
                bool queued = false;
                for (u32 q = 0; q < queuedCount && !queued; ++q) {
                    queued = queuedShapes[q] == k;
                }
                if (!queued) {
                    queuedShapes[queuedCount++] = k;
                }
            });
        }
    }
    if (result.status != Status::Success) {
        return result;
    }

    // The direct contacts first, in detection order, then each queued
    // buffer merged.
    d::Merger merger{storage, scene, sink.count};
    for (u32 i = 0; i < sink.count; ++i) {
        if (!d::UsesSphereContactBuffer(car.shapes.shapes[storage.rawShapes[i]])) {
            merger.Append(i);
        }
    }
    for (u32 q = 0; q < queuedCount; ++q) {
        merger.MergeShape(queuedShapes[q]);
    }
    collision_response_order::Sort(storage.contacts, merger.count);
    result.count = merger.count;
    return result;
}

}  // namespace vantorel::simulation::gpu_kernels
