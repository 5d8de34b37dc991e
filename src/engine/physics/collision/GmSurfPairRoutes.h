/*
 * Maps an ordered pair of shape kinds to the routine that handles it and says whether the shapes
 * must be swapped first. Being constexpr and free of state, the lookup depends only on its two
 * arguments.
 */
#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/physics/surface/GmSurf.h"

// Which pair query answers two shape kinds, for the engine's dispatch and
// the GPU kernels alike. Pairs with no query (ellipsoid-ellipsoid,
// ellipsoid-box, box-polygon, polygon-polygon, polygon-mesh, and any kind
// outside the five) add nothing.
enum class GmSurfPairRoutine : u8 {
    // The values serve as indices into kRoutines, so the order here and there must stay the same.
    NotHandled,
    SphereSphere,
    SphereEllipsoid,
    SpherePolygon,
    SphereBox,
    SphereMesh,
    EllipsoidPolygon,
    EllipsoidMesh,
    BoxBox,
    BoxMesh,
    MeshMesh,
};

// The enumerators run from 0 to 10, so a new one must raise this count and needs an entry in
// kRoutines.
inline constexpr u32 GmSurfPairRoutineCount = 11;

struct GmSurfPairRoute {
    GmSurfPairRoutine routine = GmSurfPairRoutine::NotHandled;
    // Called with the two shapes swapped, its contacts turned around after.
    bool reversed = false;
};

// A mixed pair that has a routine is listed both ways, and reversed is set where the routine's
// first shape is other. Mesh against sphere gives SphereMesh with reversed true, so the caller
// passes the sphere first. Pairs of one kind need no swap.
VANTOREL_HOST_DEVICE constexpr GmSurfPairRoute GmSurfPairRouteOf(GmSurf::EGmSurfType self, GmSurf::EGmSurfType other)
{
    using Kind = GmSurf::EGmSurfType;
    using R = GmSurfPairRoutine;
    switch (self) {
    case Kind::Sphere:
        switch (other) {
        case Kind::Sphere: return {R::SphereSphere, false};
        case Kind::Ellipsoid: return {R::SphereEllipsoid, false};
        case Kind::Polygon: return {R::SpherePolygon, false};
        case Kind::Box: return {R::SphereBox, false};
        case Kind::Mesh: return {R::SphereMesh, false};
        }
        // All five kinds return above, so this is reached only for a value outside them.
        break;
    case Kind::Ellipsoid:
        switch (other) {
        case Kind::Sphere: return {R::SphereEllipsoid, true};
        case Kind::Polygon: return {R::EllipsoidPolygon, false};
        case Kind::Mesh: return {R::EllipsoidMesh, false};
        default: break;
        }
        break;
    case Kind::Polygon:
        switch (other) {
        case Kind::Sphere: return {R::SpherePolygon, true};
        case Kind::Ellipsoid: return {R::EllipsoidPolygon, true};
        default: break;
        }
        break;
    case Kind::Box:
        switch (other) {
        case Kind::Sphere: return {R::SphereBox, true};
        case Kind::Box: return {R::BoxBox, false};
        case Kind::Mesh: return {R::BoxMesh, false};
        default: break;
        }
        break;
    case Kind::Mesh:
        switch (other) {
        case Kind::Sphere: return {R::SphereMesh, true};
        case Kind::Ellipsoid: return {R::EllipsoidMesh, true};
        case Kind::Box: return {R::BoxMesh, true};
        case Kind::Mesh: return {R::MeshMesh, false};
        default: break;
        }
        break;
    }
    // The default members make this NotHandled and not reversed.
    return {};
}
