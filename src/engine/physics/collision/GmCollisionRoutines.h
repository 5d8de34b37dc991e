#pragma once

#include "engine/physics/collision/CGmCollisionBuffer.h"
#include "engine/physics/collision/LocatedGmSurf.h"

// The pair routines behind the shape dispatch. Each appends its contacts
// with the first shape on side A and returns 1 when it appended any.
using GmCollisionRoutine = int (*)(const LocatedGmSurf& first, const LocatedGmSurf& second,
                                   CGmCollisionBuffer& buffer);

int GmCollision_NotHandled(const LocatedGmSurf& first, const LocatedGmSurf& second, CGmCollisionBuffer& buffer);

// Spheres, ellipsoids and boxes: both transforms are read, the enabled flags
// ignored.
int GmCollision_Sphere_Sphere(const LocatedGmSurf& sphereA, const LocatedGmSurf& sphereB, CGmCollisionBuffer& buffer);
// The ellipsoid stands in as the sphere of its largest half axis.
int GmCollision_Sphere_Ellipsoid(const LocatedGmSurf& sphere, const LocatedGmSurf& ellipsoid,
                                 CGmCollisionBuffer& buffer);
int GmCollision_Sphere_Box(const LocatedGmSurf& sphere, const LocatedGmSurf& box, CGmCollisionBuffer& buffer);
// An overlap test: one fixed contact at A's centre.
int GmCollision_Box_Box(const LocatedGmSurf& boxA, const LocatedGmSurf& boxB, CGmCollisionBuffer& buffer);

// Polygons honour the enabled flags; some results stay in the polygon's
// frame.
int GmCollision_Sphere_Polygon(const LocatedGmSurf& sphere, const LocatedGmSurf& polygon, CGmCollisionBuffer& buffer);
int GmCollision_Ellipsoid_Polygon(const LocatedGmSurf& ellipsoid, const LocatedGmSurf& polygon,
                                  CGmCollisionBuffer& buffer);

// Queries against a mesh walk its octree with the shape's box in the mesh's
// frame; a mesh without cells gives nothing.
int GmCollision_Sphere_Mesh(const LocatedGmSurf& sphere, const LocatedGmSurf& mesh, CGmCollisionBuffer& buffer);
int GmCollision_Sphere_Mesh_OptimizedCpu(const LocatedGmSurf& sphere, const LocatedGmSurf& mesh,
                                         CGmCollisionBuffer& buffer);
int GmCollision_Ellipsoid_Mesh(const LocatedGmSurf& ellipsoid, const LocatedGmSurf& mesh, CGmCollisionBuffer& buffer);
// The same arithmetic and contacts, with the mesh's arrays read directly.
int GmCollision_Ellipsoid_Mesh_OptimizedCpu(const LocatedGmSurf& ellipsoid, const LocatedGmSurf& mesh,
                                            CGmCollisionBuffer& buffer);
// Stops at the first overlapping triangle.
int GmCollision_Box_Mesh(const LocatedGmSurf& box, const LocatedGmSurf& mesh, CGmCollisionBuffer& buffer);
// At most one contact, for the first intersecting triangle pair.
int GmCollision_Mesh_Mesh(const LocatedGmSurf& meshA, const LocatedGmSurf& meshB, CGmCollisionBuffer& buffer);
