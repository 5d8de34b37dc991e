#pragma once

#include "viewer/geometry/ViewerGeometry.h"

namespace quenwick::viewer {

// The unit sphere in 12 latitude bands and 20 longitude steps, y up: 440
// triangles, every normal pointing away from the centre.
ViewerTriangles BuildUnitSphereTriangles();

}  // namespace quenwick::viewer
