/*
 * Describes a ball by its radius alone; its place in the world is supplied separately with each
 * collision call.
 */
#pragma once

#include "engine/physics/surface/GmSurf.h"

// A sphere about the shape's origin.
class GmSurfSphere : public GmSurf {
public:
    GmSurfSphere() = default;
    ~GmSurfSphere() override;

    int UsesSphereContactBuffer() const override;
    int GetRollingRadius(float& out) const override;
    void ComputeBoundingBox(GmBoxAligned& out) const override;
    int Collide(const LocatedGmSurf& self, const LocatedGmSurf& other, CGmCollisionBuffer& buffer) const override;

    // Starts as a point; rolling radius and box follow this value directly.
    float radius = 0.0f;
};
