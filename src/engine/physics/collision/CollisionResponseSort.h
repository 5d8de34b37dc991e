#pragma once

#include "engine/physics/collision/SHmsPhysicalCollision.h"

#include <span>

// The order in which the collision response handles one detection's
// contacts: a quicksort with an explicit stack and a short selection sort
// for small ranges, whose pivot index follows the swaps. Since the
// comparison never reports equality, records that compare equal come out
// in an order fixed by these exact steps, so no other sort may stand in.
void SortCollisionsForResponse(std::span<SHmsPhysicalCollision> records);
