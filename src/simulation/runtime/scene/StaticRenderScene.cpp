/*
 * Builds a scene that receives only diagnostics: one for each model whose purpose is dedicated
 * initial collision, in the order of the collection. Models with other purposes are passed over
 * and leave no entry.
 */
#include "simulation/runtime/scene/StaticRenderScene.h"

#include "engine/static_scene/StaticSceneModelCollection.h"

#include <memory>
#include <new>

namespace {

using namespace vantorel::experimental;

PhysicsSandboxRenderProvenance RenderProvenance(const StaticSceneProvenance& provenance)
{
    PhysicsSandboxRenderProvenance result;
    result.blockName = provenance.blockName;
    result.collection = provenance.collection;
    result.descriptorPath = provenance.descriptorPath;
    result.sceneObjectId = provenance.sceneObjectId;
    result.placementIdentity = provenance.placementIdentity;
    result.blockInstanceId = provenance.blockInstanceId;
    result.variant = provenance.variant;
    result.componentIndex = provenance.componentIndex;
    result.authored = provenance.authored;
    return result;
}

}  // namespace

PhysicsSandboxRenderSceneHandle BuildStaticRenderScene(const StaticSceneModelCollection& models) noexcept
{
    try {
        auto scene = std::make_shared<PhysicsSandboxRenderScene>();
        for (const StaticSceneModel& model : models.Models()) {
            if (model.Purpose() == StaticScenePurpose::DedicatedInitialCollision) {
                // The provenance is converted only for a skipped model, and it is what tells the
                // otherwise identical entries apart.
                scene->diagnostics.push_back({PhysicsSandboxRenderDiagnosticCode::CollisionOnlyObjectSkipped,
                                              "collision-only object omitted from visual scene",
                                              RenderProvenance(model.Provenance())});
            }
        }
        return scene;
    } catch (const std::bad_alloc&) {
        // The partly filled scene is released while the exception unwinds, so a caller gets either
        // the complete list or null.
        return nullptr;
    }
}
