/*
 * Keeps a contact list's storage reserved between uses and sorts it for the response step.
 */
#include "engine/physics/collision/CHmsCollisionBuffer.h"

#include "engine/physics/collision/CollisionResponseSort.h"

CHmsCollisionBuffer::CHmsCollisionBuffer()
{
    collisions_.reserve(InitialCapacity);
}

CHmsCollisionBuffer::~CHmsCollisionBuffer() = default;

void CHmsCollisionBuffer::Reset(u32 minimumCapacity)
{
    collisions_.clear();
    // Allocates only when minimumCapacity exceeds the capacity that clear left in place.
    collisions_.reserve(minimumCapacity);
}

void CHmsCollisionBuffer::SortForCollisionResponse()
{
    SortCollisionsForResponse(collisions_);
}
