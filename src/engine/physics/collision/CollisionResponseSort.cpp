/*
 * Passes the contact order and its sort on to collision_response_order, so the sort works directly
 * on the caller's records.
 */
#include "engine/physics/collision/CollisionResponseSort.h"

#include "engine/physics/collision/CollisionResponseOrder.h"

int SHmsPhysicalCollision::CompareForCollisionResponseSort(const SHmsPhysicalCollision& other) const
{
    return collision_response_order::Compare(*this, other);
}

void SortCollisionsForResponse(std::span<SHmsPhysicalCollision> records)
{
    collision_response_order::Sort(records.data(), records.size());
}
