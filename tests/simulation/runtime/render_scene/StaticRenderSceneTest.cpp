/*
 * Checks the render scene built from static scene models: shared meshes and materials, one
 * instance per drawn use, and a diagnostic for what is missing or cannot be drawn. The helpers
 * wrap small visuals into tree nodes, solids and models, and Build collects the models and returns
 * the finished scene. Meshes, instances and diagnostics are looked up by position, so the order in
 * which models and child nodes are given is part of what the tests expect.
 */
#include "simulation/runtime/render_scene/StaticRenderScene.h"

#include "engine/rendering/CPlugVisualIndexedTriangles.h"
#include "engine/rendering/bitmap/CPlugBitmapRenderWater.h"
#include "engine/rendering/tree/CPlugTreeVisualMip.h"
#include "engine/solid/StaticSolidPrototype.h"
#include "engine/static_scene/StaticSceneModelCollection.h"

#include "support/physics/CollisionSolids.h"
#include "support/physics/ShapeFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace static_render_scene_test {

using namespace vantorel::experimental;
using Code = PhysicsSandboxRenderDiagnosticCode;

// Triangles over the vertices at (x0 + i, 0, 0), optionally with UV0 and
// tangents; `indices` empty gives a visual without an index stream.
class TestVisual : public CPlugVisualIndexedTriangles {
public:
    TestVisual(u32 vertexCount, std::vector<u16> indexList, bool withUv, bool withTangents, float x0 = 0.0f)
    {
        // The vertices lie on one line, so the triangles have no area. That is enough here, since
        // the tests look at indices, attributes and bounds, and the bounds are easy to tell: x
        // runs from x0 to x0 + vertexCount - 1.
        std::vector<GxVertex> vertices(vertexCount);
        for (u32 i = 0; i < vertexCount; ++i) {
            vertices[i].position = {x0 + static_cast<float>(i), 0.0f, 0.0f};
            vertices[i].normal = {0.0f, 1.0f, 0.0f};
            vertices[i].color = {0.25f, 0.5f, 0.75f, 1.0f};
        }
        SetOwnedGeometry(vertices, std::move(indexList));
        if (withUv) {
            GxTexCoordSet set;
            set.Create(GxTexCoordDimension::Two, vertexCount);
            for (u32 i = 0; i < vertexCount; ++i) {
                // U grows by 0.5 per vertex and V stays 1, so vertex 2 has (1, 1).
                set.SetCoordinate(i, 0.5f * static_cast<float>(i), 1.0f, 0.0f, 0.0f);
            }
            AddTexCoordSet(std::move(set));
        }
        if (withTangents) {
            // One tangent per vertex with three components; the fourth one in the scene mesh comes
            // from the builder.
            tangents.assign(vertexCount, GmVec3{1.0f, 0.0f, 0.0f});
        }
    }
};

// The tests keep the returned reference in a local while the scene is built, because VisualNode
// takes the visual as a plain pointer.
CMwNodRef<CPlugVisual> Visual(
    u32 vertexCount, std::vector<u16> indices, bool withUv = true, bool withTangents = true, float x0 = 0.0f)
{
    return CMwNodRef<CPlugVisual>(new TestVisual(vertexCount, std::move(indices), withUv, withTangents, x0));
}

// Without a visual the node only groups its children. Without a material the node has none of its
// own, which leaves it to inherit one from its parent or to be reported as missing it.
std::unique_ptr<CPlugTree> VisualNode(const GmIso4& local, CPlugVisual* visual, CPlugMaterial* material = nullptr,
    std::vector<std::unique_ptr<CPlugTree>> children = {})
{
    std::unique_ptr<CPlugTree> node = physicstest::PlacedCollisionNode(local, nullptr, nullptr, std::move(children));
    if (visual != nullptr) {
        node->SetVisual(visual, nullptr, nullptr, 0);
    }
    if (material != nullptr) {
        node->SetMaterial(material);
    }
    return node;
}

// The block name travels through the provenance, so a test can tell from an instance which model
// it came from.
StaticSceneModel Model(const CMwNodRef<CPlugSolid>& solid, const GmIso4& iso,
    StaticScenePurpose purpose = StaticScenePurpose::PlacedBlock, const char* block = "Block")
{
    StaticSceneModel model(StaticSolidPrototype(solid.Get()), iso, purpose);
    StaticSceneProvenance provenance;
    provenance.blockName = block;
    model.SetProvenance(provenance);
    return model;
}

template <typename... Models> PhysicsSandboxRenderSceneHandle Build(Models... list)
{
    StaticSceneModelCollection models;
    // The fold adds the models from left to right and stops at the first one refused, so argument
    // order is scene order.
    const bool added = (models.Add(std::move(list)) && ...);
    // EXPECT rather than ASSERT, because the fatal form returns without a value and cannot be used
    // in a function that returns one.
    EXPECT_TRUE(added);
    PhysicsSandboxRenderSceneHandle scene = BuildStaticRenderScene(models);
    EXPECT_NE(scene, nullptr);
    // The collection ends here while the scene lives on, so the tests read a scene whose source
    // collection is already gone.
    return scene;
}

// Keeps the order of the diagnostics, so a comparison covers their sequence and their repeats as
// well as which codes occur.
std::vector<Code> Codes(const PhysicsSandboxRenderScene& scene)
{
    std::vector<Code> codes;
    for (const PhysicsSandboxRenderDiagnostic& diagnostic : scene.diagnostics) {
        codes.push_back(diagnostic.code);
    }
    return codes;
}

TEST(StaticRenderScene, AVisualPlacedTwiceIsOneMeshAndTwoInstances)
{
    // The winding is deliberately not ascending, so a builder that sorted or renumbered the
    // indices would be noticed.
    const CMwNodRef<CPlugVisual> triangle = Visual(3, {0, 2, 1});
    const CMwNodRef<CPlugMaterial> road = physicstest::OwnMaterial(EPlugSurfaceMaterialId_Grass);
    MaterialRenderDefinition definition;
    // Two different paths, to show that the scene material reports the second one as its source.
    definition.SetMaterialPaths("Plain.Material.Gbx", "Selected.Material.Gbx");
    definition.SetShaderPaths("Road.Shader.Gbx", "");
    definition.SetShaderFlags(7);
    // The bitmap carries the class id of the water renderer, and the scene material has to come
    // out as water but neither as cube map nor as render target.
    ASSERT_TRUE(definition.AppendBitmap({"Water", "Water.Texture.Gbx", "", 1, CPlugBitmapRenderWater::MwClassId}));
    road->SetReplayRenderDefinition(definition);
    const CMwNodRef<CPlugSolid> solid =
        physicstest::SolidOwning(VisualNode(physics_support::Translation(0, 1, 0), triangle.Get(), road.Get()));

    // Both models share one solid, so its visual and material are met twice and must still be
    // stored once.
    const PhysicsSandboxRenderSceneHandle scene = Build(
        Model(solid, physics_support::Translation(10, 0, 0)), Model(solid, physics_support::Translation(20, 0, 0)));
    ASSERT_EQ(scene->meshes.size(), 1u);
    ASSERT_EQ(scene->materials.size(), 1u);
    ASSERT_EQ(scene->instances.size(), 2u);
    EXPECT_TRUE(scene->diagnostics.empty());

    const PhysicsSandboxRenderMesh& mesh = scene->meshes[0];
    // Ids count from 1 while the index fields count from 0: the second instance below has id 2 but
    // points at mesh 0 and material 0.
    EXPECT_EQ(mesh.id, 1u);
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 2, 1}));
    ASSERT_EQ(mesh.subsets.size(), 1u);
    EXPECT_EQ(mesh.subsets[0].indexCount, 3u);
    EXPECT_TRUE(mesh.hasUv0 && mesh.hasTangents && !mesh.hasUv1);
    EXPECT_EQ(mesh.vertices[2].position.x, 2.0f);
    // 0.5 * 2 for U and the constant 1 for V.
    EXPECT_EQ(mesh.vertices[2].uv0, (std::array<float, 2>{1.0f, 1.0f}));
    // The visual holds only x, y and z; the builder adds 1 as the fourth component.
    EXPECT_EQ(mesh.vertices[1].tangent, (std::array<float, 4>{1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(mesh.vertices[0].color, (std::array<float, 4>{0.25f, 0.5f, 0.75f, 1.0f}));
    // The solid refits its visuals' boxes to their vertices.
    EXPECT_EQ(mesh.boundsMin.x, 0.0f);
    EXPECT_EQ(mesh.boundsMax.x, 2.0f);

    const PhysicsSandboxRenderMaterial& material = scene->materials[0];
    EXPECT_EQ(material.id, 1u);
    EXPECT_EQ(material.sourcePath, "Selected.Material.Gbx");
    EXPECT_EQ(material.shaderPath, "Road.Shader.Gbx");
    EXPECT_EQ(material.shaderFlags, 7u);
    EXPECT_EQ(material.surfaceMaterialId, 2u);
    EXPECT_TRUE(material.water);
    EXPECT_FALSE(material.cubeMap || material.renderTarget);
    ASSERT_EQ(material.bitmaps.size(), 1u);
    EXPECT_EQ(material.bitmaps[0].path, "Water.Texture.Gbx");

    const PhysicsSandboxRenderInstance& second = scene->instances[1];
    EXPECT_EQ(second.id, 2u);
    EXPECT_EQ(second.meshIndex, 0u);
    EXPECT_EQ(second.materialIndex, 0u);
    // The model's translation and the node's are combined: x = 20 + 0 and y = 0 + 1.
    EXPECT_EQ(second.worldTransform.translation.x, 20.0f);
    EXPECT_EQ(second.worldTransform.translation.y, 1.0f);
    EXPECT_EQ(second.purpose, PhysicsSandboxScenePurpose::PlacedBlock);
    EXPECT_EQ(second.provenance.blockName, "Block");
    EXPECT_TRUE(second.visible && second.castsShadows);
    EXPECT_EQ(second.renderLayer, PhysicsSandboxRenderLayer::Default);
}

TEST(StaticRenderScene, WhatCannotBeDrawnIsDiagnosedPerUse)
{
    // Without UV0, tangents or a material: one mesh, three instances, each
    // with its three diagnostics.
    const CMwNodRef<CPlugVisual> bare = Visual(3, {0, 1, 2}, false, false);
    const CMwNodRef<CPlugSolid> plain = physicstest::SolidOwning(VisualNode(physics_support::Identity(), bare.Get()));
    // Four vertices without an index stream are no triangle list; an index
    // past the vertices neither.
    const CMwNodRef<CPlugVisual> square = Visual(4, {});
    // Three vertices allow the indices 0 to 2, so the 3 is the first one out of range.
    const CMwNodRef<CPlugVisual> outside = Visual(3, {0, 1, 3});
    std::vector<std::unique_ptr<CPlugTree>> broken;
    broken.push_back(VisualNode(physics_support::Identity(), square.Get()));
    broken.push_back(VisualNode(physics_support::Identity(), outside.Get()));
    // The root has no visual of its own, so the two broken children are the only sources of
    // diagnostics in this solid.
    const CMwNodRef<CPlugSolid> refused =
        physicstest::SolidOwning(VisualNode(physics_support::Identity(), nullptr, nullptr, std::move(broken)));

    // The expected codes below follow this order: three drawable uses, two refused ones, the
    // collision-only model and last the model without a solid.
    const PhysicsSandboxRenderSceneHandle scene = Build(Model(plain, physics_support::Identity()),
        Model(plain, physics_support::Identity()), Model(plain, physics_support::Identity()),
        Model(refused, physics_support::Identity()), Model(refused, physics_support::Identity()),
        Model(plain, physics_support::Identity(), StaticScenePurpose::DedicatedInitialCollision),
        StaticSceneModel(StaticSolidPrototype(), physics_support::Identity()));
    EXPECT_EQ(scene->meshes.size(), 1u);
    // The collision-only model uses the drawable solid too, so a fourth instance here would mean
    // that its purpose was ignored.
    EXPECT_EQ(scene->instances.size(), 3u);
    ASSERT_EQ(scene->materials.size(), 1u);
    EXPECT_TRUE(scene->materials[0].sourcePath.empty());
    const std::vector<Code> perUse{Code::MissingUv, Code::MissingTangent, Code::MissingMaterial};
    std::vector<Code> expected;
    for (int i = 0; i < 3; ++i) {
        expected.insert(expected.end(), perUse.begin(), perUse.end());
    }
    // Two refused models with two broken visuals each give four codes. The verdict is reported
    // again for the second model, not just when a visual is first met.
    for (int i = 0; i < 2; ++i) {
        expected.push_back(Code::InvalidTopology);
        expected.push_back(Code::InvalidTopology);
    }
    expected.push_back(Code::CollisionOnlyObjectSkipped);
    expected.push_back(Code::UnsupportedVisual);
    EXPECT_EQ(Codes(*scene), expected);
    // Nine diagnostics from the drawable uses fill 0 to 8, so index 9 is the first refused visual.
    EXPECT_EQ(scene->diagnostics[9].message, "visual index stream is not a valid triangle list");
    EXPECT_EQ(scene->diagnostics.back().message, "scene model has no visual tree");
}

TEST(StaticRenderScene, AVisualWithoutIndicesListsItsVertices)
{
    // Six is a multiple of three, so the vertices themselves form two triangles and the builder
    // numbers them 0 to 5. The four vertices in the test above cannot be split that way.
    const CMwNodRef<CPlugVisual> listed = Visual(6, {});
    const CMwNodRef<CPlugSolid> solid = physicstest::SolidOwning(VisualNode(physics_support::Identity(), listed.Get()));
    const PhysicsSandboxRenderSceneHandle scene = Build(Model(solid, physics_support::Identity()));
    ASSERT_EQ(scene->meshes.size(), 1u);
    EXPECT_EQ(scene->meshes[0].indices, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
}

TEST(StaticRenderScene, ChildrenInheritMaterialAndHiding)
{
    const CMwNodRef<CPlugVisual> roof = Visual(3, {0, 1, 2});
    // The offset of 10 is in the vertices, not in the node, so it gives this visual a mesh of its
    // own and must not turn up in the instance's translation.
    const CMwNodRef<CPlugVisual> wall = Visual(3, {0, 1, 2}, true, true, 10.0f);
    const CMwNodRef<CPlugMaterial> material = physicstest::OwnMaterial(EPlugSurfaceMaterialId_Concrete);
    std::vector<std::unique_ptr<CPlugTree>> children;
    // The wall gets no material here; the one it is drawn with has to come from its parent.
    children.push_back(VisualNode(physics_support::Translation(0, 0, 5), wall.Get()));
    std::unique_ptr<CPlugTree> parent =
        VisualNode(physics_support::Translation(1, 0, 0), roof.Get(), material.Get(), std::move(children));
    // Only the parent is hidden. The child still becomes an instance, but one with visible
    // cleared, so hiding does not drop anything from the scene.
    parent->SetIsVisible(0);
    const CMwNodRef<CPlugSolid> solid = physicstest::SolidOwning(std::move(parent));
    const PhysicsSandboxRenderSceneHandle scene = Build(Model(solid, physics_support::Identity()));
    ASSERT_EQ(scene->instances.size(), 2u);
    ASSERT_EQ(scene->materials.size(), 1u);
    const PhysicsSandboxRenderInstance& child = scene->instances[1];
    EXPECT_EQ(child.meshIndex, 1u);
    EXPECT_EQ(child.materialIndex, 0u);
    EXPECT_FALSE(child.visible);
    // Parent and child translations add up: x = 1 + 0 and z = 0 + 5.
    EXPECT_EQ(child.worldTransform.translation.x, 1.0f);
    EXPECT_EQ(child.worldTransform.translation.z, 5.0f);
    // An inherited material counts as a material, so nothing is reported as missing for the wall.
    EXPECT_TRUE(scene->diagnostics.empty());
}

TEST(StaticRenderScene, MipLevelsCountFromTheCoarsest)
{
    // With 0 as the first argument the level is count - 1 - index: 3 - 1 - 0 = 2 for the first mip
    // and 0 for the last of three.
    EXPECT_EQ(PhysicsSandboxRenderLodLevelForVisualMip(0, 0, 3), 2u);
    EXPECT_EQ(PhysicsSandboxRenderLodLevelForVisualMip(0, 2, 3), 0u);
    // The first argument is not added to the mip's own level: 3 with a mip level of 2 stays 3 and
    // does not become 5.
    EXPECT_EQ(PhysicsSandboxRenderLodLevelForVisualMip(3, 0, 3), 3u);
    // An index past the last mip, or a count of zero as in the next line, leaves the first
    // argument as it is. Count - 1 - index would wrap around in unsigned arithmetic for both.
    EXPECT_EQ(PhysicsSandboxRenderLodLevelForVisualMip(1, 3, 3), 1u);
    EXPECT_EQ(PhysicsSandboxRenderLodLevelForVisualMip(1, 0, 0), 1u);

    const CMwNodRef<CPlugVisual> triangle = Visual(3, {0, 1, 2});
    auto mip = std::make_unique<CPlugTreeVisualMip>();
    // The levels are added from near to far. The first one, good up to 50, gets the highest level
    // number, and the last one, up to 1000, gets 0.
    for (const float farZ : {50.0f, 200.0f, 1000.0f}) {
        mip->AddOwnedLevel(VisualNode(physics_support::Identity(), triangle.Get()), farZ);
    }
    const CMwNodRef<CPlugSolid> solid = physicstest::SolidOwning(std::move(mip));
    const PhysicsSandboxRenderSceneHandle scene = Build(Model(solid, physics_support::Identity()));
    // The levels share one visual, yet each becomes an instance of its own, because level and far
    // distance belong to the instance.
    ASSERT_EQ(scene->instances.size(), 3u);
    EXPECT_EQ(scene->instances[0].lodLevel, 2u);
    EXPECT_EQ(scene->instances[0].lodFarDistance, 50.0f);
    EXPECT_EQ(scene->instances[2].lodLevel, 0u);
    EXPECT_EQ(scene->instances[2].lodFarDistance, 1000.0f);
}

TEST(StaticRenderScene, AnEnclosingEnvironmentGoesToTheBackground)
{
    // A block of about 3 m, and an environment of 100 m around it.
    const CMwNodRef<CPlugVisual> block = Visual(3, {0, 1, 2});
    // Built by hand because Visual can only lay vertices along x, while an enclosing box needs
    // extent on all three axes.
    auto sky = MakeMwNod<CPlugVisualIndexedTriangles>();
    std::vector<GxVertex> corners(3);
    // The first two corners span the whole box from -50 to 50; the third only completes the
    // triangle.
    corners[0].position = {-50, -50, -50};
    corners[1].position = {50, 50, 50};
    corners[2].position = {50, -50, 50};
    sky->SetOwnedGeometry(corners, {0, 1, 2});
    const CMwNodRef<CPlugSolid> blockSolid =
        physicstest::SolidOwning(VisualNode(physics_support::Identity(), block.Get()));
    const CMwNodRef<CPlugSolid> skySolid = physicstest::SolidOwning(VisualNode(physics_support::Identity(), sky.Get()));

    // The first model is the foreground that the other two are measured against. The third has the
    // same solid and placement, so its bounds contain the block's exactly but are no larger.
    const PhysicsSandboxRenderSceneHandle scene = Build(Model(blockSolid, physics_support::Identity()),
        Model(skySolid, physics_support::Identity(), StaticScenePurpose::Environment, "Sky"),
        Model(blockSolid, physics_support::Identity(), StaticScenePurpose::Decoration, "Small"));
    ASSERT_EQ(scene->instances.size(), 3u);
    EXPECT_EQ(scene->instances[0].renderLayer, PhysicsSandboxRenderLayer::Default);
    EXPECT_EQ(scene->instances[1].renderLayer, PhysicsSandboxRenderLayer::Background);
    // Moving to the background also takes the shadow casting away, which a placed block on the
    // default layer keeps.
    EXPECT_FALSE(scene->instances[1].castsShadows);
    // Enclosing, but not far larger than the block.
    EXPECT_EQ(scene->instances[2].renderLayer, PhysicsSandboxRenderLayer::Default);

    // Without a foreground nothing is background.
    const PhysicsSandboxRenderSceneHandle alone =
        Build(Model(skySolid, physics_support::Identity(), StaticScenePurpose::Environment, "Sky"));
    EXPECT_EQ(alone->instances[0].renderLayer, PhysicsSandboxRenderLayer::Default);
}

}  // namespace static_render_scene_test
