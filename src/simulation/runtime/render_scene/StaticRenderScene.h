#pragma once

#include "engine/core/Types.h"

#include "vantorel/experimental/PhysicsSandboxRenderScene.h"

class StaticSceneModelCollection;

// The visual scene of the models, built when they are installed: one mesh
// per distinct visual, one material per distinct material, an instance per
// placed visual with its level of detail, and the background layer
// classified. Models that only collide and visuals that cannot be drawn are
// left out with a diagnostic. Null when memory runs out.
vantorel::experimental::PhysicsSandboxRenderSceneHandle BuildStaticRenderScene(
    const StaticSceneModelCollection& models) noexcept;

// The level of detail of a visual mip's level: counted from the coarsest
// level (the last) as 0, never finer than the parent's.
u32 PhysicsSandboxRenderLodLevelForVisualMip(u32 parentLevel, u32 level, u32 levelCount);

// Puts the environment and decoration objects whose box encloses the rest
// of the visible map, by far, into the background layer, without shadows.
void ClassifyPhysicsSandboxRenderLayers(vantorel::experimental::PhysicsSandboxRenderScene& scene);
