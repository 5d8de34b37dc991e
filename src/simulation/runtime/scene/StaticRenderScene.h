#pragma once

#include "vantorel/experimental/PhysicsSandboxRenderScene.h"

class StaticSceneModelCollection;

// The visual scene of the models, built when they are installed. Models
// that only collide are left out with a diagnostic. Visual meshes and
// materials are not extracted yet, so the scene places no instances.
// Null when memory runs out.
vantorel::experimental::PhysicsSandboxRenderSceneHandle BuildStaticRenderScene(
    const StaticSceneModelCollection& models) noexcept;
