#pragma once

#include "engine/physics/surface/GmSurf.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/solid/StaticSolidPrototype.h"
#include "engine/static_scene/StaticSceneModel.h"
#include "engine/static_scene/StaticSceneModelCollection.h"
#include "simulation/gpu_layouts/BuildCudaHostScene.h"

#include "support/physics/CollisionSolids.h"
#include "support/physics/ShapeFixtures.h"
#include "support/static_scene/CheckpointCourseModels.h"

#include <memory>
#include <vector>

// Static models for the GPU scene's tests: hand-built collision trees placed
// in the world, in the block default group unless given properties.
namespace gpuscenetest {

inline StaticSceneModel TreeModel(std::unique_ptr<CPlugTree> tree, const GmIso4& world,
                                  StaticScenePurpose purpose = StaticScenePurpose::PlacedBlock)
{
    const CMwNodRef<CPlugSolid> solid = physicstest::SolidOwning(std::move(tree));
    return StaticSceneModel(StaticSolidPrototype(solid.Get()), world, purpose);
}

// A unit box (half extent h) at x, as a placed block.
inline StaticSceneModel BoxAt(float x, float h = 1.0f)
{
    return TreeModel(physicstest::CollisionNode(physicstest::Owned(physics_support::Box({}, {h, h, h}))),
                     physics_support::Translation(x, 0.0f, 0.0f));
}

inline vantorel::simulation::CudaHostScene Build(StaticSceneModelCollection collection,
                                                 const vantorel::simulation::CudaSceneBuildLimits& limits = {})
{
    vantorel::simulation::CudaHostScene scene;
    const auto result = vantorel::simulation::BuildCudaHostScene(collection, &scene, limits);
    if (result != vantorel::simulation::CudaSceneBuildResult::Success) {
        scene.Clear();
    }
    return scene;
}

}  // namespace gpuscenetest
