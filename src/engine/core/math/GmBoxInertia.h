#pragma once

#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmVec3.h"

// The inverse inertia, in body axes, of a uniform box of that mass and half
// extents: a diagonal matrix with exact zeros elsewhere. Solids and the
// vehicle body both take their box inertia from here, so that every path to
// a body's parameters gives the same bits.
GmMat3 GmBoxInverseInertia(float mass, const GmVec3& halfExtents);
