#pragma once

#include "engine/core/Types.h"
#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/GmSurf.h"
#include "engine/physics/surface/GmSurfEllipsoid.h"
#include "engine/physics/surface/GmSurfSphere.h"

#include <typeinfo>

// A moving surface's exact kind, asked once and then kept: the ask walks
// the shape's type data. The node-by-node walk asks at the surface's first
// pair that reaches a cached mesh; the gathered list asks as it gathers.
class OptimizedCpuMovingSurfaceKind {
public:
    enum class Kind : u8 { Unknown, Sphere, Ellipsoid, Other };

    explicit OptimizedCpuMovingSurfaceKind(const CPlugSurface& surface) : surface_(&surface) {}

    // Inline, so the gather's asks overlap its arithmetic without a call.
    [[gnu::always_inline]] Kind Get()
    {
        if (kind_ == Kind::Unknown) {
            geometry_ = surface_->Geometry();
            kind_ = Ask(geometry_);
        }
        return kind_;
    }
    // The shape itself, once Get has answered Sphere.
    const GmSurfSphere& Sphere() const { return static_cast<const GmSurfSphere&>(*geometry_); }

private:
    [[gnu::always_inline]] static Kind Ask(const GmSurf* geometry)
    {
        if (geometry == nullptr) {
            return Kind::Other;
        }
        // One type's type data is one object in this program, so the
        // addresses answer without reading the names; the full test stays
        // for any other answer.
        const std::type_info& type = typeid(*geometry);
        if (&type == &typeid(GmSurfSphere)) {
            return Kind::Sphere;
        }
        if (&type == &typeid(GmSurfEllipsoid)) {
            return Kind::Ellipsoid;
        }
        return AskByName(geometry);
    }

    [[gnu::noinline]] static Kind AskByName(const GmSurf* geometry)
    {
        return GmSurf::IsExactly<GmSurfSphere>(geometry)      ? Kind::Sphere
             : GmSurf::IsExactly<GmSurfEllipsoid>(geometry) ? Kind::Ellipsoid
                                                             : Kind::Other;
    }

    const CPlugSurface* surface_;
    const GmSurf* geometry_ = nullptr;
    Kind kind_ = Kind::Unknown;
};
