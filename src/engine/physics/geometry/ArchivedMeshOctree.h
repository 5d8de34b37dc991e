#pragma once

#include "engine/core/math/GmVec3.h"
#include "engine/physics/geometry/SMeshOctreeCell.h"
#include "engine/physics/surface/GmSurfMeshTriangle.h"

#include <span>

// Archived cell bounds are quantised apart from the vertex records, so
// containment is tested with this slack.
inline constexpr float kArchivedBoundsTolerance = 1.0f / 1024.0f;

// Whether stored cells form a usable octree of these triangles: a pre-order
// tree whose root is inner and spans the array, counts that fit their
// parents, finite boxes that hold their children and their triangle's
// vertices (with the slack), and exactly one leaf per triangle. Every vertex
// index must already be in range. An explicit stack bounds the memory a
// deep file can ask for to the heap.
bool IsValidArchivedMeshOctree(std::span<const GmVec3> vertices, std::span<const GmSurfMeshTriangle> triangles,
                               std::span<const SMeshOctreeCell> cells);
