#pragma once

#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmScalar.h"
#include "engine/core/math/GmVec3.h"

// The shared operations, each with its one evaluation order, live with the
// types they take (GmScalar.h, GmVec3.h, GmMat3.h, GmIso4.h); this header
// brings them all in.
