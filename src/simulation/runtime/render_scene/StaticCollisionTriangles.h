#pragma once

#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmVec3.h"

#include <vector>

class GmSurf;
class StaticSceneModelCollection;

// One world-space triangle of the map's static collision geometry.
struct ReplayStaticCollisionTriangle {
    GmVec3 a{};
    GmVec3 b{};
    GmVec3 c{};
};

// Appends the surface's triangles, each corner taken to world space by the
// transform: a mesh's own, a polygon's fan, a box's twelve and a
// latitude-longitude mesh of 168 for a sphere or an ellipsoid; nothing for
// any other kind.
void AppendStaticCollisionTriangles(const GmSurf& surface, const GmIso4& toWorld,
                                    std::vector<ReplayStaticCollisionTriangle>& triangles);

// Every collision surface of the models' trees, model by model and node by
// node, leaving out the dedicated initial collisions. False, with an empty
// list, when memory runs out.
bool BuildStaticCollisionTriangles(const StaticSceneModelCollection& models,
                                   std::vector<ReplayStaticCollisionTriangle>& triangles);
