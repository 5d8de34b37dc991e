#pragma once

#include "viewer/batches/StaticVisualBatch.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <memory>
#include <vector>

namespace quenwick::viewer {

// The map as the ray tracer's storage buffers take it, packed std430
// records of 32-bit fields: vertices of 64 bytes (position, 1; normal, 0;
// both texture coordinate pairs; colour), triangles of 16 (three global
// vertex indices, the material class), BVH nodes of 48 (box minimum, 0;
// box maximum, 0; left and right child, or 0, 0, first triangle and count
// for a leaf) in pre-order with the root first, and the 17 class materials
// of 16 (roughness, metalness, emission, vertex colours 1 or 0).
// Immutable once built.
struct RayTracingSceneData {
    QByteArray vertices;
    QByteArray triangles;
    QByteArray nodes;
    QByteArray materials;
    std::uint32_t vertexCount = 0;
    std::uint32_t triangleCount = 0;
    std::uint32_t nodeCount = 0;
    std::uint32_t materialCount = 0;
};

inline constexpr std::size_t RayTracingVertexBytes = 64;
inline constexpr std::size_t RayTracingTriangleBytes = 16;
inline constexpr std::size_t RayTracingNodeBytes = 48;
inline constexpr std::size_t RayTracingMaterialBytes = 16;
// A leaf holds at most this many triangles.
inline constexpr std::uint32_t RayTracingLeafSize = 4;

// From the default-visible batches; malformed batches and triangles with
// an index out of range are left out.
std::shared_ptr<const RayTracingSceneData> buildRayTracingSceneData(const std::vector<StaticVisualBatch>& batches);

}  // namespace quenwick::viewer
