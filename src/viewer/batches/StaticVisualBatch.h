#pragma once

#include "vantorel/experimental/PhysicsSandboxRenderScene.h"

#include <QtCore/QByteArray>

#include <array>
#include <compare>
#include <cstdint>
#include <vector>

namespace quenwick::viewer {

// The vertex of every batch and of the ray-tracing scene: 68 bytes, packed.
struct StaticVisualVertex {
    std::array<float, 3> position{};
    std::array<float, 3> normal{};
    std::array<float, 3> tangent{};
    std::array<float, 2> uv0{};
    std::array<float, 2> uv1{};
    std::array<float, 4> color{};
};
static_assert(sizeof(StaticVisualVertex) == 68, "the batch vertex layout is 68 packed bytes");

// Instances with equal keys share one batch; batches come in key order.
struct StaticVisualBatchKey {
    std::int32_t materialClass = 0;
    std::uint8_t purpose = 0;
    std::uint8_t hasVertexColors = 0;
    std::uint8_t defaultVisible = 0;

    auto operator<=>(const StaticVisualBatchKey&) const = default;
};

struct StaticVisualBatch {
    // StaticVisualVertex records.
    QByteArray vertexData;
    // Unsigned 32-bit little-endian indices, a triangle list.
    QByteArray indexData;
    std::array<float, 3> boundsMin{};
    std::array<float, 3> boundsMax{};
    std::int32_t materialClass = 0;
    std::uint8_t purpose = 0;
    std::uint8_t hasVertexColors = 0;
    std::uint8_t defaultVisible = 0;
    std::uint64_t instanceCount = 0;
    std::uint64_t triangleCount = 0;
};

struct StaticVisualBuildResult {
    std::vector<StaticVisualBatch> batches;
    // The world boxes of the emitted default-visible instances; zero without any.
    std::array<float, 3> boundsMin{};
    std::array<float, 3> boundsMax{};
    std::uint64_t meshCount = 0;
    std::uint64_t visibleInstanceCount = 0;
    // Of the source meshes, before ground is cut into cells.
    std::uint64_t visibleTriangleCount = 0;
    std::uint64_t duplicateInstanceCount = 0;
    std::uint64_t invalidReferenceCount = 0;
};

// The most vertices one batch may hold: its indices are 32-bit.
inline constexpr std::uint64_t StaticVisualBatchVertexLimit = 0xFFFFFFFFull;

// Flattens the render scene into batches of world-space vertices. Throws
// std::runtime_error "static visual batch exceeds U32 indices" when a batch
// would pass the vertex limit (lowered only by tests).
StaticVisualBuildResult buildStaticVisualBatches(const vantorel::experimental::PhysicsSandboxRenderScene& scene,
                                                 std::uint64_t vertexLimit = StaticVisualBatchVertexLimit);

}  // namespace quenwick::viewer
