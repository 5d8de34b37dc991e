#pragma once

#include "engine/core/Types.h"
#include "engine/physics/collision/CGmCollisionBuffer.h"

class SPlugSurfaceLocatedPair;

// Names the surface materials of the contacts a static-mesh query added
// from firstNew on, as the reference pair collision does; 0 when it hit
// nothing, else 1.
int FinishStaticMeshSurfaceMaterials(const SPlugSurfaceLocatedPair& pair, CGmCollisionBuffer& buffer, u32 firstNew,
                                     int hit);
