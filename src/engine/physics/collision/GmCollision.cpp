/*
 * Turns a contact around in place, so that side B becomes side A.
 */
#include "engine/physics/collision/GmCollision.h"

#include "engine/physics/collision/PrimitivePairQueries.h"

#include <utility>

void GmCollision::Neg()
{
    primitive_pair_queries::NegateContact(*this);
    std::swap(materialA, materialB);
}
