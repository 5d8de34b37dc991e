/*
 * Stores a world relative speed in the corpus's frame: multiplying by the transposed rotation
 * undoes the rotation, and a speed, unlike a point, needs no translation removed.
 */
#include "engine/physics/collision/CHmsPhysicalContact.h"

#include "engine/core/math/GmIso4.h"
#include "engine/physics/collision/SHmsPhysicalCollision.h"
#include "engine/physics/world/CHmsCorpus.h"

void CHmsPhysicalContact::SetLocalRelativeSpeedForCollisionResponse(CHmsCorpus& corpus,
                                                                     const GmVec3& worldRelativeSpeed)
{
    if (!corpus.RequestsLocalContactPayloadForCollisionResponse()) {
        return;
    }
    GmVec3 local = worldRelativeSpeed;
    local.MultTranspose(corpus.LocationForCollisionResponse().rotation);
    localRelativeSpeed = local;
}
