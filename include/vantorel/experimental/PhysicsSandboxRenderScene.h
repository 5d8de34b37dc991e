/*
 * Plain records carry a map's drawable content from the session that builds it to whatever draws
 * it, with no logic of their own. The instance joins them: its two indices select a mesh and a
 * material from the scene's lists, and its transform places that mesh in the world. Geometry is
 * therefore held once however many instances use it. Diagnostics travel in the same scene and name
 * their origin with the same provenance record as instances do.
 */
#pragma once

#include "vantorel/validation/ValidationTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The visual scene of a loaded map: each distinct visual is one mesh, each
// distinct material one material, and instances place them. Built once by
// the simulation session, immutable, shared by handle. Identifiers are
// 1-based positions; the indices instances use are 0-based.
namespace vantorel::experimental {

// The layout is fixed, so an attribute the mesh lacks still takes space and reads as its default;
// the mesh's has flags tell that apart from a real zero.
struct PhysicsSandboxRenderVertex {
    Vector3 position;
    Vector3 normal;
    std::array<float, 4> color{};
    std::array<float, 4> tangent{};
    std::array<float, 2> uv0{};
    std::array<float, 2> uv1{};
};

// A run of the mesh's index list: firstIndex 6 with indexCount 3 covers entries 6, 7 and 8.
struct PhysicsSandboxRenderSubset {
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
    std::uint32_t materialSlot = 0;
};

struct PhysicsSandboxRenderMesh {
    std::uint32_t id = 0;
    std::vector<PhysicsSandboxRenderVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<PhysicsSandboxRenderSubset> subsets;
    Vector3 boundsMin;
    Vector3 boundsMax;
    bool hasUv0 = false;
    bool hasUv1 = false;
    bool hasTangents = false;
    bool hasNormals = false;
    bool hasVertexColors = false;
};

struct PhysicsSandboxRenderBitmap {
    std::string samplerName;
    std::string path;
    std::uint32_t bitmapClassId = 0;
    std::uint32_t renderClassId = 0;
};

struct PhysicsSandboxRenderMaterial {
    std::uint32_t id = 0;
    std::string sourcePath;
    std::string modelPath;
    std::string shaderPath;
    std::uint32_t shaderFlags = 0;
    // An 8-bit value separate from id, so it must not be used to look up the scene's material
    // list.
    std::uint8_t surfaceMaterialId = 0;
    bool water = false;
    std::vector<PhysicsSandboxRenderBitmap> bitmaps;
    bool cubeMap = false;
    bool renderTarget = false;
};

// The defaults form the identity. Three free basis vectors can also hold scale, shear or
// mirroring, which a rotation quaternion could not.
struct PhysicsSandboxTransform {
    Vector3 basisX{1.0f, 0.0f, 0.0f};
    Vector3 basisY{0.0f, 1.0f, 0.0f};
    Vector3 basisZ{0.0f, 0.0f, 1.0f};
    Vector3 translation;
};

// Where a placed visual came from in the map.
struct PhysicsSandboxRenderProvenance {
    std::string blockName;
    std::string collection;
    std::string descriptorPath;
    std::string sceneObjectId;
    // Unset differs from 0 here and in the next two fields, so test for presence before reading.
    std::optional<std::uint64_t> placementIdentity;
    std::optional<std::uint32_t> blockInstanceId;
    std::optional<std::uint32_t> variant;
    std::uint32_t componentIndex = 0;
    bool authored = false;
};

enum class PhysicsSandboxScenePurpose : std::uint32_t {
    Environment = 0,
    PlacedBlock = 1,
    SubMobil = 2,
    Clip = 3,
    Helper = 4,
    CheckpointTrigger = 5,
    DedicatedInitialCollision = 6,
    Pylon = 7,
    Decoration = 8,
    Terrain = 9,
    Generated = 10,
};

enum class PhysicsSandboxRenderLayer : std::uint8_t {
    Default = 0,
    Background = 1,
};

struct PhysicsSandboxRenderInstance {
    std::uint32_t id = 0;
    // A meshIndex of 2 selects meshes[2], whose id is 3.
    std::uint32_t meshIndex = 0;
    std::uint32_t materialIndex = 0;
    PhysicsSandboxTransform worldTransform;
    PhysicsSandboxRenderProvenance provenance;
    PhysicsSandboxScenePurpose purpose = PhysicsSandboxScenePurpose::Environment;
    std::uint32_t lodLevel = 0;
    float lodFarDistance = 0.0f;
    bool visible = true;
    bool castsShadows = true;
    PhysicsSandboxRenderLayer renderLayer = PhysicsSandboxRenderLayer::Default;
};

enum class PhysicsSandboxRenderDiagnosticCode : std::uint8_t {
    CollisionOnlyObjectSkipped = 0,
    UnsupportedVisual = 1,
    InvalidTopology = 2,
    MissingUv = 3,
    MissingTangent = 4,
    MissingMaterial = 5,
};

// Something of the map that the scene leaves out or shows imperfectly.
struct PhysicsSandboxRenderDiagnostic {
    // The default is not the zero enumerator, so value-initialising by hand with 0 would give a
    // different code.
    PhysicsSandboxRenderDiagnosticCode code = PhysicsSandboxRenderDiagnosticCode::UnsupportedVisual;
    std::string message;
    PhysicsSandboxRenderProvenance provenance;
};

// Order matters: removing or moving a mesh or material changes what the instances' indices select
// and breaks the match between id and position.
struct PhysicsSandboxRenderScene {
    std::vector<PhysicsSandboxRenderMesh> meshes;
    std::vector<PhysicsSandboxRenderMaterial> materials;
    std::vector<PhysicsSandboxRenderInstance> instances;
    std::vector<PhysicsSandboxRenderDiagnostic> diagnostics;
};

using PhysicsSandboxRenderSceneHandle = std::shared_ptr<const PhysicsSandboxRenderScene>;

}  // namespace vantorel::experimental
