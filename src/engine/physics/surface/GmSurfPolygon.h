#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmVec3.h"
#include "engine/physics/surface/GmSurf.h"

#include <array>

// A convex planar polygon of up to four vertices. The side its unit normal
// points to is the front; backSide lets spheres and ellipsoids collide from
// behind as well.
class GmSurfPolygon : public GmSurf {
public:
    static constexpr u8 MaxVertexCount = 4;

    // A count above four is held as four: the queries walk the vertex array
    // by it.
    explicit GmSurfPolygon(u8 count);
    ~GmSurfPolygon() override;

    // Writes nothing: a polygon has no box of its own.
    void ComputeBoundingBox(GmBoxAligned& out) const override;
    int Collide(const LocatedGmSurf& self, const LocatedGmSurf& other, CGmCollisionBuffer& buffer) const override;

    u8 VertexCount() const { return vertexCount_; }
    // The unit normal of vertices 0, 1, 2, or (1, 0, 0) when they are too
    // close to a line.
    void ComputeNormalFromVertices();

    std::array<GmVec3, MaxVertexCount> vertices{};
    GmVec3 normal;
    bool backSide = false;

private:
    u8 vertexCount_;
};
