#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmVec3.h"

#include <cstddef>
#include <type_traits>

// The records of the GPU scene. The device reads them in place, so their
// byte layout is a format: fields at fixed offsets, every gap an explicit
// zero field, references between records as 32-bit indices.
namespace vantorel::simulation {

inline constexpr u32 CudaNoIndex = 0xFFFFFFFFu;

// An item's properties with their enumerations widened and the gap after
// the shadow count spelled out.
struct CudaSceneItemProperties {
    u32 contactInterest = 0;
    u32 collisionGroup = 0;
    u32 dynamicType = 0;
    u8 active = 0;
    u8 collisionStatic = 0;
    u8 kinematicOnly = 0;
    u8 forcePointDynamicCollisionResponse = 0;
    u8 visionStatic = 0;
    u8 background = 0;
    u8 zombie = 0;
    u8 occluderForLightMap = 0;
    u8 shadowTexCastedEnabled = 0;
    u8 shadowFakeEnabled = 0;
    u8 lightLensFlareEnabled = 0;
    u8 lightEmitter = 0;
    u8 shadowTexCastedCount = 0;
    u8 zero0[3]{};
    u32 shadowCasterGroupMask = 0;
    u32 shadowReceiverGroupMask = 0;
};

// One per scene model, in model order.
struct CudaSceneActor {
    GmIso4 worldPose;
    CudaSceneItemProperties itemProperties;
    u32 installationOrder = 0;
    u32 purpose = 0;
    u8 hasCheckpoint = 0;
    u8 zero0[3]{};
    u32 checkpointRole = 0;
    u32 raceBlockId = 0;
    u32 checkpointSlot = CudaNoIndex;
    u8 respawnUsesCurrentTransform = 0;
    u8 hasCheckpointSpawn = 0;
    u8 zero1[2]{};
    GmIso4 checkpointSpawn;
    // The mass of the model's solid, which bodies of equal priority share
    // a correction by.
    float solidMass = 0.0f;
};

// One per collidable surface; the fields of the other geometry kinds are zero.
struct CudaSceneSurface {
    u32 actorIndex = 0;
    u32 type = 0;
    GmIso4 localToWorld;
    GmIso4 worldToLocal;
    GmBoxAligned localBounds;
    GmBoxAligned worldBounds;
    u32 firstMaterial = 0;
    u32 materialCount = 0;
    u32 firstVertex = 0;
    u32 vertexCount = 0;
    u32 firstTriangle = 0;
    u32 triangleCount = 0;
    u32 firstOctreeCell = 0;
    u32 octreeCellCount = 0;
    u16 primitiveMaterial = 0;
    u8 zero0[2]{};
    float sphereRadius = 0.0f;
    GmVec3 ellipsoidRadii;
    GmVec3 boxCenter;
    GmVec3 boxHalfExtents;
    GmVec3 polygonVertices[4]{};
    u32 polygonVertexCount = 0;
    GmVec3 polygonNormal;
    u8 polygonBackSide = 0;
    u8 usesSphereContactBuffer = 0;
    u8 allowsStaticCollisionRecordAppend = 0;
    u8 zero1 = 0;
};

// Vertex indices count from the owning surface's first vertex.
struct CudaSceneTriangle {
    GmVec3 normal;
    float planeDistance = 0.0f;
    u32 vertexIndices[3]{};
    u16 material = 0;
    u8 zero0[2]{};
};

// The triangle index counts from the owning surface's first triangle.
struct CudaSceneOctreeCell {
    GmBoxAligned bounds;
    u32 subtreeEntryCount = 0;
    u32 containsTriangle = 0;
    u32 triangleIndex = 0;
};

// A node of a collision group's tree, flattened in pre-order.
struct CudaSceneAccelerationCell {
    GmBoxAligned bounds;
    u32 subtreeEntryCount = 0;
    u32 surfaceIndex = CudaNoIndex;
};

struct CudaSceneAccelerationRange {
    u32 firstCell = 0;
    u32 cellCount = 0;
};

inline constexpr u32 CudaSceneCollisionGroupCount = 5;

static_assert(sizeof(GmVec3) == 12);
static_assert(sizeof(CudaSceneItemProperties) == 36);
static_assert(offsetof(CudaSceneItemProperties, active) == 12);
static_assert(offsetof(CudaSceneItemProperties, lightEmitter) == 23);
static_assert(offsetof(CudaSceneItemProperties, shadowTexCastedCount) == 24);
static_assert(offsetof(CudaSceneItemProperties, shadowCasterGroupMask) == 28);
static_assert(offsetof(CudaSceneItemProperties, shadowReceiverGroupMask) == 32);

static_assert(sizeof(CudaSceneActor) == 164);
static_assert(offsetof(CudaSceneActor, itemProperties) == 48);
static_assert(offsetof(CudaSceneActor, installationOrder) == 84);
static_assert(offsetof(CudaSceneActor, purpose) == 88);
static_assert(offsetof(CudaSceneActor, hasCheckpoint) == 92);
static_assert(offsetof(CudaSceneActor, checkpointRole) == 96);
static_assert(offsetof(CudaSceneActor, raceBlockId) == 100);
static_assert(offsetof(CudaSceneActor, checkpointSlot) == 104);
static_assert(offsetof(CudaSceneActor, respawnUsesCurrentTransform) == 108);
static_assert(offsetof(CudaSceneActor, hasCheckpointSpawn) == 109);
static_assert(offsetof(CudaSceneActor, checkpointSpawn) == 112);
static_assert(offsetof(CudaSceneActor, solidMass) == 160);

static_assert(sizeof(CudaSceneSurface) == 296);
static_assert(offsetof(CudaSceneSurface, localToWorld) == 8);
static_assert(offsetof(CudaSceneSurface, worldToLocal) == 56);
static_assert(offsetof(CudaSceneSurface, localBounds) == 104);
static_assert(offsetof(CudaSceneSurface, worldBounds) == 128);
static_assert(offsetof(CudaSceneSurface, firstMaterial) == 152);
static_assert(offsetof(CudaSceneSurface, octreeCellCount) == 180);
static_assert(offsetof(CudaSceneSurface, primitiveMaterial) == 184);
static_assert(offsetof(CudaSceneSurface, sphereRadius) == 188);
static_assert(offsetof(CudaSceneSurface, ellipsoidRadii) == 192);
static_assert(offsetof(CudaSceneSurface, boxCenter) == 204);
static_assert(offsetof(CudaSceneSurface, boxHalfExtents) == 216);
static_assert(offsetof(CudaSceneSurface, polygonVertices) == 228);
static_assert(offsetof(CudaSceneSurface, polygonVertexCount) == 276);
static_assert(offsetof(CudaSceneSurface, polygonNormal) == 280);
static_assert(offsetof(CudaSceneSurface, polygonBackSide) == 292);
static_assert(offsetof(CudaSceneSurface, usesSphereContactBuffer) == 293);
static_assert(offsetof(CudaSceneSurface, allowsStaticCollisionRecordAppend) == 294);

static_assert(sizeof(CudaSceneTriangle) == 32);
static_assert(offsetof(CudaSceneTriangle, planeDistance) == 12);
static_assert(offsetof(CudaSceneTriangle, vertexIndices) == 16);
static_assert(offsetof(CudaSceneTriangle, material) == 28);

static_assert(sizeof(CudaSceneOctreeCell) == 36);
static_assert(offsetof(CudaSceneOctreeCell, subtreeEntryCount) == 24);
static_assert(offsetof(CudaSceneOctreeCell, containsTriangle) == 28);
static_assert(offsetof(CudaSceneOctreeCell, triangleIndex) == 32);

static_assert(sizeof(CudaSceneAccelerationCell) == 32);
static_assert(offsetof(CudaSceneAccelerationCell, subtreeEntryCount) == 24);
static_assert(offsetof(CudaSceneAccelerationCell, surfaceIndex) == 28);
static_assert(sizeof(CudaSceneAccelerationRange) == 8);

static_assert(std::is_trivially_copyable_v<CudaSceneActor> && std::is_standard_layout_v<CudaSceneActor>);
static_assert(std::is_trivially_copyable_v<CudaSceneSurface> && std::is_standard_layout_v<CudaSceneSurface>);
static_assert(std::is_trivially_copyable_v<CudaSceneTriangle>);
static_assert(std::is_trivially_copyable_v<CudaSceneOctreeCell>);
static_assert(std::is_trivially_copyable_v<CudaSceneAccelerationCell>);

}  // namespace vantorel::simulation
