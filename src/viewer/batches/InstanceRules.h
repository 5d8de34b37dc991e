#pragma once

#include "vantorel/experimental/PhysicsSandboxRenderScene.h"

#include <array>
#include <cstdint>

// Which instances the batches take, and how they are keyed.
namespace quenwick::viewer::instance_rules {

// (mesh, material, purpose, translation, the three basis vectors): an
// instance placed twice is drawn once.
struct InstanceKey {
    std::uint32_t meshIndex = 0;
    std::uint32_t materialIndex = 0;
    std::uint32_t purpose = 0;
    std::array<float, 12> placement{};
};

// Lexicographic; floats by their less-than, so +0 and -0 are one placement.
bool instanceTransformLess(const InstanceKey& a, const InstanceKey& b);
InstanceKey KeyOf(const vantorel::experimental::PhysicsSandboxRenderInstance& instance);

// Ground made of separate flat quads; it is left out of the batches.
bool IsFlatQuadGrid(const vantorel::experimental::PhysicsSandboxRenderMesh& mesh,
                    const vantorel::experimental::PhysicsSandboxRenderMaterial& material,
                    const vantorel::experimental::PhysicsSandboxRenderInstance& instance);
// Large, flat, upward ground of a placed block or clip.
bool IsGroundLike(const vantorel::experimental::PhysicsSandboxRenderMesh& mesh,
                  const vantorel::experimental::PhysicsSandboxRenderInstance& instance);
// 1 for what the viewer shows at first, 0 for helpers, triggers and clips.
std::uint8_t DefaultVisible(const vantorel::experimental::PhysicsSandboxRenderInstance& instance);

}  // namespace quenwick::viewer::instance_rules
