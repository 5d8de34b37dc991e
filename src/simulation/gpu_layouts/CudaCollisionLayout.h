#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmVec3.h"

#include <cstddef>
#include <type_traits>

// The fixed working storage in which the GPU kernels detect and order the
// car's collisions with the static scene. A pass that would need more
// reports an overflow instead of writing past an array.
namespace vantorel::simulation::cuda::collision {

inline constexpr u32 NoIndex = 0xFFFFFFFFu;

// Declared before the capacities they name, which they would shadow.
enum class Status : u32 {
    Success = 0,
    Overflow = 1,
    UnsupportedGeometry = 2,
    InvalidScene = 3,
};

enum class OverflowReason : u32 {
    None = 0,
    ShapeCollisionCapacity = 1,
    CollisionCapacity = 2,
    OrderingStackCapacity = 3,
    MeshCellCapacity = 4,
    CollisionReplacementCapacity = 5,
};

// Collisions kept per detection pass.
inline constexpr u32 CollisionCapacity = 512;
// Collisions of one moving shape.
inline constexpr u32 ShapeCollisionCapacity = 256;
// Static surfaces hit by the shapes' bounds.
inline constexpr u32 SurfaceHitCapacity = 128;
// Mesh cells visited.
inline constexpr u32 MeshCellHitCapacity = 1024;
// Collisions per structure-of-arrays tile.
inline constexpr u32 CudaCollisionSearchTileWidth = 32;

// Cell ranges are 16-bit, and a pass may keep a cell per collision.
static_assert(MeshCellHitCapacity <= 65535 && MeshCellHitCapacity >= CollisionCapacity);

// One contact.
struct CudaCollision {
    GmVec3 separation;
    GmVec3 impulseNormal;
    GmVec3 contactPoint;
    u32 materialA = 0;
    u32 materialB = 0;
    u8 sphereMergePrimary = 0;
    u8 zero0[3]{};
    GmVec3 extraNegated;
    u32 movingShapeIndex = NoIndex;
    u32 staticSurfaceIndex = NoIndex;
    u32 staticActorIndex = NoIndex;
};

struct CudaCollisionSurfaceHit {
    u32 surfaceIndex = NoIndex;
    // The moving shapes whose bounds touch the surface, one bit each.
    u32 shapeMask = 0;
};

// A run of visited mesh cells.
struct CudaCollisionMeshRange {
    u16 first = 0;
    u16 count = 0;
};

// Thirty-two collisions, one array per component.
struct CudaCollisionSearchTile {
    static constexpr u32 Width = CudaCollisionSearchTileWidth;

    float separationX[Width]{};
    float separationY[Width]{};
    float separationZ[Width]{};
    float impulseNormalX[Width]{};
    float impulseNormalY[Width]{};
    float impulseNormalZ[Width]{};
    float contactPointX[Width]{};
    float contactPointY[Width]{};
    float contactPointZ[Width]{};
    float extraNegatedX[Width]{};
    float extraNegatedY[Width]{};
    float extraNegatedZ[Width]{};
    u32 materialA[Width]{};
    u32 materialB[Width]{};
    u32 movingShapeIndex[Width]{};
    u32 staticSurfaceIndex[Width]{};
    u32 staticActorIndex[Width]{};
    u8 sphereMergePrimary[Width]{};
};

// The working storage of one detection pass.
struct CudaCollisionScratch {
    u32 collisionCount = 0;
    u32 shapeCollisionCount = 0;
    u32 accelerationCellVisits = 0;
    u32 accelerationSurfaceVisits = 0;
    u32 meshCellVisits = 0;
    u32 meshCellIntersections = 0;
    u32 meshTriangleCells = 0;
    u32 triangleTests = 0;
    u32 triangleHits = 0;
    // What the pass met first, for certification.
    u32 firstVisitedShape = NoIndex;
    u32 firstVisitedSurface = NoIndex;
    GmIso4 firstShapeWorld;
    GmBoxAligned firstMovingBounds;
    GmBoxAligned firstEllipsoidBox;
    GmBoxAligned firstSurfaceWorldBounds;
    GmBoxAligned firstMeshRootBounds;
    u32 firstResponseWheelIndex = NoIndex;
    GmVec3 firstResponseReplacementBefore;
    GmVec3 firstResponseReplacementAfter;
    u8 overflow = 0;
    u8 zero0[3]{};
    OverflowReason overflowReason = OverflowReason::None;
    u32 replacementOverflowCount = 0;
    CudaCollision collisions[CollisionCapacity]{};
    CudaCollision shapeCollisions[ShapeCollisionCapacity]{};
};

// A search kernel's view of one candidate's slot in shared storage; the
// addresses are the device's.
struct CudaCollisionSearchScratch {
    u32 collisionCount = 0;
    u32 shapeCollisionCount = 0;
    u32 surfaceHitCount = 0;
    u8 overflow = 0;
    u8 surfaceCacheEnabled = 0;
    u8 zero0[2]{};
    CudaCollisionSearchTile* collisionTiles = nullptr;
    CudaCollisionSearchTile* shapeCollisionTiles = nullptr;
    GmIso4* shapeWorldPoses = nullptr;
    GmBoxAligned* movingBounds = nullptr;
    CudaCollisionSurfaceHit* surfaceHits = nullptr;
    CudaCollisionMeshRange* meshRanges = nullptr;
    u32* meshCells = nullptr;
    // This candidate's slot, the distance between slots, the shape capacity.
    u32 slot = 0;
    u32 stride = 0;
    u32 shapeCapacity = 0;
    OverflowReason overflowReason = OverflowReason::None;
    u8 surfaceCacheValid = 0;
    u8 zero1[3]{};
    u32 meshCellCount = 0;
    u8 meshCacheValid = 0;
    u8 zero2[3]{};
    u32 replacementOverflowCount = 0;
    float replacementSumX = 0.0f;
    float replacementSumY = 0.0f;
    float replacementSumZ = 0.0f;
    u8 zero3[4]{};
    u16* responseOrder = nullptr;
};

static_assert(sizeof(CudaCollision) == 72);
static_assert(offsetof(CudaCollision, materialA) == 36 && offsetof(CudaCollision, extraNegated) == 48);
static_assert(offsetof(CudaCollision, movingShapeIndex) == 60);
static_assert(sizeof(CudaCollisionSurfaceHit) == 8 && sizeof(CudaCollisionMeshRange) == 4);
static_assert(sizeof(CudaCollisionSearchTile) == 17 * 4 * CudaCollisionSearchTileWidth + CudaCollisionSearchTileWidth);
static_assert(sizeof(CudaCollisionScratch) ==
              11 * 4 + 48 + 4 * 24 + 4 + 2 * 12 + 12 + (CollisionCapacity + ShapeCollisionCapacity) * 72);
static_assert(offsetof(CudaCollisionSearchScratch, collisionTiles) == 16);
static_assert(offsetof(CudaCollisionSearchScratch, responseOrder) + sizeof(u16*) == sizeof(CudaCollisionSearchScratch));
static_assert(std::is_trivially_copyable_v<CudaCollisionScratch>);

}  // namespace vantorel::simulation::cuda::collision
