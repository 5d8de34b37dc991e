#pragma once

#include "engine/core/math/GmIso4.h"
#include "engine/physics/surface/GmSurfBox.h"
#include "engine/physics/surface/GmSurfEllipsoid.h"
#include "engine/physics/surface/GmSurfMesh.h"
#include "engine/physics/surface/GmSurfPolygon.h"
#include "engine/physics/surface/GmSurfSphere.h"

#include <cassert>

// A shape placed in the world for one query; owns nothing. A shape that is
// not enabled already sits in the query's frame: the queries that honour the
// flag neither read nor apply iso. The typed accessors serve only the
// shape's own kind (checked in debug builds).
struct LocatedGmSurf {
    const GmSurf* surf = nullptr;
    const GmIso4* iso = nullptr;
    bool enabled = true;

    const GmIso4& Iso() const { return *iso; }
    // This shape's frame into other's: each transform counts only when its
    // shape is enabled.
    GmIso4 FrameInto(const LocatedGmSurf& other) const
    {
        GmIso4 t;
        if (enabled) {
            t = *iso;
        } else {
            t.SetIdentity();
        }
        if (other.enabled) {
            t.MultInverse(*other.iso);
        }
        return t;
    }
    const GmSurf& Surface() const { return *surf; }
    GmLocalMaterialIndex LocalMaterial() const { return surf->material; }

    float SphereRadius() const { return As<GmSurfSphere>().radius; }
    const GmVec3& EllipsoidRadii() const { return As<GmSurfEllipsoid>().radii; }
    float EllipsoidBoundRadius() const { return As<GmSurfEllipsoid>().BoundRadius(); }
    const GmVec3& BoxCenter() const { return As<GmSurfBox>().center; }
    const GmVec3& BoxHalfExtents() const { return As<GmSurfBox>().halfExtents; }
    const GmSurfPolygon& Polygon() const { return As<GmSurfPolygon>(); }
    const GmSurfMesh& Mesh() const { return As<GmSurfMesh>(); }

private:
    template <typename Shape>
    const Shape& As() const
    {
        // A shape of a derived class is still that shape; exact classes only
        // decide which query runs, not whether the cast is sound.
        assert(surf != nullptr && dynamic_cast<const Shape*>(surf) != nullptr);
        return static_cast<const Shape&>(*surf);
    }
};
