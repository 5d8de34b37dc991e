#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/math/PhysicsTolerance.h"

// How a sphere's or an ellipsoid's contacts of one detection are thinned out
// before they join the others: every primary contact stays, and another
// stays only when none of the primaries stands for it. Written once for the
// CPU and the GPU kernels, over any record with the engine's contact fields.
namespace sphere_contact_merge {

// A primary stands for a record whose triangle normal nearly equals its own,
// or whose impulse normal lies within 30 degrees of its own.
template <typename Record, typename Primary>
VANTOREL_HOST_DEVICE bool IsCoveredBy(const Record& record, const Primary& primary)
{
    return record.extraNegated.IsNearlyEqual(primary.extraNegated) != 0
           || record.impulseNormal.Dot(primary.impulseNormal) > PhysicsTolerance::SphereContactNormalAlignment;
}

}  // namespace sphere_contact_merge
