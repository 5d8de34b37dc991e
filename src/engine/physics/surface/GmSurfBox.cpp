/*
 * Derives a box shape's local bounds directly from its centre and half extents, and sends
 * collisions to the pair table as type Box.
 */
#include "engine/physics/surface/GmSurfBox.h"

#include "engine/physics/collision/GmSurfPairTable.h"

GmSurfBox::~GmSurfBox() = default;

void GmSurfBox::ComputeBoundingBox(GmBoxAligned& out) const
{
    out = GmBoxAligned::FromCenterHalfExtents(center, halfExtents);
}

int GmSurfBox::Collide(const LocatedGmSurf& self, const LocatedGmSurf& other, CGmCollisionBuffer& buffer) const
{
    return CollideByPairTable(EGmSurfType::Box, self, other, buffer);
}
