#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/resources/material/GmLocalMaterialIndex.h"

#include <typeinfo>

class CGmCollisionBuffer;
struct LocatedGmSurf;

// Base of the collision shapes that a surface geometry node owns. No shape
// derives from another, so a dynamic type test is an exact kind test.
class GmSurf {
public:
    // Values are also stored in archives.
    enum class EGmSurfType : u32 {
        Sphere = 0,
        Ellipsoid = 1,
        Polygon = 5,
        Box = 6,
        Mesh = 7,
    };

    GmSurf() = default;
    GmSurf(const GmSurf&) = default;
    GmSurf& operator=(const GmSurf&) = default;
    virtual ~GmSurf();

    // 1 when the contacts of this shape go through the sphere contact buffer.
    virtual int UsesSphereContactBuffer() const;
    // 1 and the radius when the shape can roll; out untouched otherwise.
    virtual int GetRollingRadius(float& radius) const;
    // The shape's box in its own frame.
    virtual void ComputeBoundingBox(GmBoxAligned& out) const = 0;
    // self locates this shape. 1 when at least one contact was added, with
    // this shape on side A.
    virtual int Collide(const LocatedGmSurf& self, const LocatedGmSurf& other, CGmCollisionBuffer& buffer) const = 0;

    void GetBoundingBox(GmBoxAligned& out) const { ComputeBoundingBox(out); }

    // 0 when either shape is absent, else a's own pair operation.
    static int ComputeCollision(const LocatedGmSurf& a, const LocatedGmSurf& b, CGmCollisionBuffer& buffer);

    template <typename Shape>
    static bool IsExactly(const GmSurf* shape)
    {
        return shape != nullptr && typeid(*shape) == typeid(Shape);
    }

    GmLocalMaterialIndex material;
};
