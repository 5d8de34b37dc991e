/*
 * Turns a collection of static models into a render scene of meshes, materials, instances and
 * diagnostics. One SceneBuilder takes the models in turn and walks each model's tree from the
 * root, composing transforms and handing material, visibility and level of detail down to the
 * children. Each visual found on the way becomes an instance that refers to its mesh and material
 * by index into the scene's vectors. Both are cached by source address, so the source objects must
 * stay alive and in place during the build. Layers are classified last, because that step compares
 * objects with the rest of the map.
 */
#include "simulation/runtime/render_scene/StaticRenderScene.h"

#include "engine/rendering/CPlugVisual.h"
#include "engine/rendering/CPlugVisual3D.h"
#include "engine/rendering/bitmap/CPlugBitmapRenderCubeMap.h"
#include "engine/rendering/bitmap/CPlugBitmapRenderScene3d.h"
#include "engine/rendering/bitmap/CPlugBitmapRenderWater.h"
#include "engine/rendering/material/CPlugMaterial.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/rendering/tree/CPlugTreeVisualMip.h"
#include "engine/solid/CPlugSolid.h"
#include "engine/static_scene/StaticSceneModelCollection.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <optional>
#include <unordered_map>

namespace static_render_scene_detail {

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

// Converts by numeric value, so the two enums have to keep matching numbers for the purposes they
// share. A value above Generated has no counterpart and becomes Environment.
PhysicsSandboxScenePurpose RenderPurpose(StaticScenePurpose purpose)
{
    const auto value = static_cast<u32>(purpose);
    return value <= static_cast<u32>(PhysicsSandboxScenePurpose::Generated)
        ? static_cast<PhysicsSandboxScenePurpose>(value)
        : PhysicsSandboxScenePurpose::Environment;
}

vantorel::Vector3 ToVector(const GmVec3& value)
{
    return {value.x, value.y, value.z};
}

// The result refers to one of the two arguments, so it has to be copied while both still exist.
// The callers here copy it within the same full expression.
const std::string& SelectedOrPlain(const std::string& selected, const std::string& plain)
{
    return selected.empty() ? plain : selected;
}

// Walks one model's tree, sharing meshes and materials across the models.
class SceneBuilder {
public:
    explicit SceneBuilder(PhysicsSandboxRenderScene& scene) : scene_(scene) { }

    void AddModel(const StaticSceneModel& model)
    {
        // Set before anything can be diagnosed, because Diagnose stamps this provenance on its
        // entries. Set any later, an early return would report the previous model.
        provenance_ = RenderProvenance(model.Provenance());
        if (model.Purpose() == StaticScenePurpose::DedicatedInitialCollision) {
            Diagnose(PhysicsSandboxRenderDiagnosticCode::CollisionOnlyObjectSkipped,
                "collision-only object omitted from visual scene");
            return;
        }
        const CPlugSolid* solid = model.Prototype().Solid();
        // The visuals hang on the same tree that serves collision. A model without a solid and a
        // solid without a tree both end in the diagnostic below.
        const CPlugTree* tree = solid != nullptr ? solid->CollisionTree() : nullptr;
        if (tree == nullptr) {
            Diagnose(PhysicsSandboxRenderDiagnosticCode::UnsupportedVisual, "scene model has no visual tree");
            return;
        }
        purpose_ = RenderPurpose(model.Purpose());
        // The root starts with no material, visible, at level 0 and far distance 0. A visual with
        // no visual mip above it keeps that level and distance.
        Walk(*tree, model.WorldIso(), nullptr, true, 0, 0.0f);
    }

private:
    void Diagnose(PhysicsSandboxRenderDiagnosticCode code, const char* message)
    {
        scene_.diagnostics.push_back({code, message, provenance_});
    }

    // Visits the node before its children and recurses once per tree level. A hidden node is still
    // walked and placed, with visible set to false on its instance, so hiding never removes
    // geometry from the scene.
    void Walk(const CPlugTree& tree, const GmIso4& parentIso, const CPlugMaterial* inheritedMaterial,
        bool inheritedVisible, u32 lodLevel, float lodFarDistance)
    {
        GmIso4 iso;
        // The first parentIso is the model's world transform, so each composed iso is already in
        // world space and can go into an instance as it is.
        tree.ComposeCollisionIso(parentIso, iso);
        const bool visible = inheritedVisible && tree.IsVisible();
        // The nearest material on the way up to the root wins: a node's own material replaces the
        // inherited one for itself and everything below it.
        const CPlugMaterial* material = tree.Material() != nullptr ? tree.Material() : inheritedMaterial;
        if (const CPlugVisual* visual = tree.Visual(); visual != nullptr) {
            // A visual that yields no mesh only loses its own instance; the children are still
            // walked.
            if (const std::optional<u32> mesh = MeshOf(*visual)) {
                AddInstance(tree, iso, *mesh, material, visible, lodLevel, lodFarDistance);
            }
        }
        // Null for an ordinary node, which then passes its own level and distance on to its
        // children unchanged.
        const auto* mip = dynamic_cast<const CPlugTreeVisualMip*>(&tree);
        for (u32 i = 0; i < tree.GetChildCount(); ++i) {
            const CPlugTree* child = tree.GetChild(i);
            if (child == nullptr) {
                continue;
            }
            // These defaults also hold for a child of a visual mip that is not one of its level
            // trees.
            u32 childLevel = lodLevel;
            float childFar = lodFarDistance;
            if (mip != nullptr) {
                for (u32 level = 0; level < mip->LevelCount(); ++level) {
                    if (mip->LevelTree(level) == child) {
                        childLevel = PhysicsSandboxRenderLodLevelForVisualMip(lodLevel, level, mip->LevelCount());
                        // The far distance replaces the inherited one, while the level is combined
                        // with the parent's. In nested mips the innermost distance is therefore
                        // the one that reaches the instance.
                        childFar = mip->LevelFarZ(level);
                        break;
                    }
                }
            }
            Walk(*child, iso, material, visible, childLevel, childFar);
        }
    }

    void AddInstance(const CPlugTree& tree, const GmIso4& iso, u32 meshIndex, const CPlugMaterial* material,
        bool visible, u32 lodLevel, float lodFarDistance)
    {
        PhysicsSandboxRenderInstance instance;
        // Ids are the position plus one: the first instance has id 1 at index 0. Meshes and
        // materials are numbered the same way, but meshIndex and materialIndex hold positions, not
        // ids.
        instance.id = static_cast<u32>(scene_.instances.size() + 1);
        instance.meshIndex = meshIndex;
        instance.materialIndex = MaterialOf(material);
        instance.worldTransform = {ToVector(iso.rotation.basisX), ToVector(iso.rotation.basisY),
            ToVector(iso.rotation.basisZ), ToVector(iso.translation)};
        instance.provenance = provenance_;
        instance.purpose = purpose_;
        instance.lodLevel = lodLevel;
        instance.lodFarDistance = lodFarDistance;
        instance.visible = visible;
        instance.castsShadows = tree.IsShadowCaster();
        scene_.instances.push_back(std::move(instance));

        // These checks run for each instance, not for each mesh: a shared mesh without UV0 that is
        // placed five times gives five diagnostics. They only inform, since the instance is
        // already in the scene.
        const PhysicsSandboxRenderMesh& mesh = scene_.meshes[meshIndex];
        if (!mesh.hasUv0) {
            Diagnose(PhysicsSandboxRenderDiagnosticCode::MissingUv, "visual has no authored UV0 stream");
        }
        if (!mesh.hasTangents) {
            Diagnose(PhysicsSandboxRenderDiagnosticCode::MissingTangent, "visual has no authored tangent stream");
        }
        // This is the material after inheritance, so it is null only when neither the node nor an
        // ancestor has one.
        if (material == nullptr) {
            Diagnose(PhysicsSandboxRenderDiagnosticCode::MissingMaterial, "visual has no final material assignment");
        }
    }

    // Only visuals that became a mesh are remembered: a refused one is
    // diagnosed again wherever it is used.
    std::optional<u32> MeshOf(const CPlugVisual& visual)
    {
        if (const auto known = meshes_.find(&visual); known != meshes_.end()) {
            return known->second;
        }
        std::optional<PhysicsSandboxRenderMesh> mesh = MakeMesh(visual);
        if (!mesh) {
            return std::nullopt;
        }
        // Taken before the push, so it is the position the new mesh is about to get.
        const auto index = static_cast<u32>(scene_.meshes.size());
        scene_.meshes.push_back(std::move(*mesh));
        meshes_.emplace(&visual, index);
        return index;
    }

    // Builds the mesh in a local and hands it over only when every check has passed, so a refused
    // visual leaves a diagnostic but no partial mesh in the scene.
    std::optional<PhysicsSandboxRenderMesh> MakeMesh(const CPlugVisual& visual)
    {
        const u32 count = visual.GetTotalVertexCount();
        const std::vector<GxVertex> vertices = visual.CanonicalVertices(1, 1, 1);
        // The loops below index the vertices up to count, so a stream of another length is refused
        // here instead of being read past its end.
        if (count == 0 || vertices.size() != count) {
            Diagnose(PhysicsSandboxRenderDiagnosticCode::UnsupportedVisual, "visual has no supported vertex stream");
            return std::nullopt;
        }

        PhysicsSandboxRenderMesh mesh;
        // Holds only because MeshOf appends the mesh directly after this returns. A refused mesh
        // is never appended, so its number goes to the next one and the ids have no gaps.
        mesh.id = static_cast<u32>(scene_.meshes.size() + 1);
        const std::optional<GxTexCoordSet> uv0 = TexCoordSet(visual, 0, count);
        const std::optional<GxTexCoordSet> uv1 = TexCoordSet(visual, 1, count);
        const auto* visual3d = dynamic_cast<const CPlugVisual3D*>(&visual);
        // Tangents are all or nothing: with 100 vertices and 99 tangents the mesh counts as having
        // none, because the loop below reads one per vertex.
        const bool tangents = visual3d != nullptr && visual3d->TangentCount() == count;
        mesh.hasUv0 = uv0.has_value();
        mesh.hasUv1 = uv1.has_value();
        mesh.hasTangents = tangents;
        mesh.hasNormals = visual.HasVertexNormal();
        mesh.hasVertexColors = visual.HasVertexColor();

        mesh.vertices.resize(count);
        for (u32 i = 0; i < count; ++i) {
            PhysicsSandboxRenderVertex& vertex = mesh.vertices[i];
            vertex.position = ToVector(vertices[i].position);
            // Normal and colour are copied whatever the visual reports. The flags hasNormals and
            // hasVertexColors tell whether it claims to have them.
            vertex.normal = ToVector(vertices[i].normal);
            vertex.color = vertices[i].color;
            if (tangents) {
                const GmVec3& tangent = visual3d->Tangents()[i];
                vertex.tangent = {tangent.x, tangent.y, tangent.z, 1.0f};
            }
            if (uv0) {
                const GxTexCoord4 coordinate = uv0->Coordinate4At(i);
                vertex.uv0 = {coordinate.u, coordinate.v};
            }
            if (uv1) {
                const GxTexCoord4 coordinate = uv1->Coordinate4At(i);
                vertex.uv1 = {coordinate.u, coordinate.v};
            }
        }

        u32 indexCount = 0;
        const u16* indices = nullptr;
        visual.GetVertexIndexation(indexCount, indices);
        // Without an index stream the vertices are taken in order: six vertices give 0 to 5, which
        // is two triangles.
        if (indexCount == 0) {
            mesh.indices.resize(count);
            for (u32 i = 0; i < count; ++i) {
                mesh.indices[i] = i;
            }
        } else if (indices == nullptr) {
            Diagnose(PhysicsSandboxRenderDiagnosticCode::InvalidTopology, "visual index stream has no backing storage");
            return std::nullopt;
        } else {
            mesh.indices.assign(indices, indices + indexCount);
        }
        // Tests generated indices as well as authored ones. Four unindexed vertices fail because 4
        // is not a multiple of 3, and with three vertices an index of 3 fails because the last
        // valid one is 2.
        const bool triangleList = mesh.indices.size() % 3 == 0 &&
            std::all_of(mesh.indices.begin(), mesh.indices.end(), [count](u32 index) { return index < count; });
        if (!triangleList) {
            Diagnose(PhysicsSandboxRenderDiagnosticCode::InvalidTopology,
                "visual index stream is not a valid triangle list");
            return std::nullopt;
        }

        const GmBoxAligned& box = visual.BoundingBox();
        // Absolute values keep the minimum at or below the maximum when a half extent is negative:
        // centre 2 with half extent -3 gives -1 to 5, not 5 to -1.
        const GmVec3 half{std::fabs(box.halfExtents.x), std::fabs(box.halfExtents.y), std::fabs(box.halfExtents.z)};
        mesh.boundsMin = {box.center.x - half.x, box.center.y - half.y, box.center.z - half.z};
        mesh.boundsMax = {box.center.x + half.x, box.center.y + half.y, box.center.z + half.z};
        // A single subset spans the whole index list, as a visual is drawn with one material per
        // instance.
        mesh.subsets.push_back({0, static_cast<u32>(mesh.indices.size()), 0});
        return mesh;
    }

    // Gives the set only when it has exactly one coordinate per vertex, which lets MakeMesh read
    // it by vertex index. A missing set and one of the wrong length look the same to the caller.
    static std::optional<GxTexCoordSet> TexCoordSet(const CPlugVisual& visual, u32 index, u32 vertexCount)
    {
        GxTexCoordSet set;
        if (visual.VStreamOrClassic_GetTexCoordSet(set, index) == 0 || set.Count() != vertexCount) {
            return std::nullopt;
        }
        return set;
    }

    // The absence of a material is one entry of its own, with every default.
    u32 MaterialOf(const CPlugMaterial* material)
    {
        // A null pointer is a key like any other, so the entry for no material is made at most
        // once and then shared.
        if (const auto known = materials_.find(material); known != materials_.end()) {
            return known->second;
        }
        PhysicsSandboxRenderMaterial entry;
        entry.id = static_cast<u32>(scene_.materials.size() + 1);
        if (material != nullptr) {
            const MaterialRenderDefinition& definition = material->ReplayRenderDefinition();
            entry.sourcePath = SelectedOrPlain(definition.MaterialSelectedPath(), definition.MaterialPlainPath());
            entry.modelPath =
                SelectedOrPlain(definition.MaterialModelSelectedPath(), definition.MaterialModelPlainPath());
            entry.shaderPath = SelectedOrPlain(definition.ShaderSelectedPath(), definition.ShaderPlainPath());
            entry.shaderFlags = definition.ShaderFlags();
            entry.surfaceMaterialId = static_cast<std::uint8_t>(material->SurfaceMaterialId());
            for (const MaterialRenderBitmapDefinition& bitmap : definition.Bitmaps()) {
                entry.bitmaps.push_back({bitmap.samplerName, SelectedOrPlain(bitmap.selectedPath, bitmap.plainPath),
                    bitmap.bitmapClassId, bitmap.renderClassId});
                // The three flags accumulate over the bitmaps: one match is enough, and a later
                // bitmap cannot clear it. A material can have more than one of them set.
                entry.water = entry.water || bitmap.renderClassId == CPlugBitmapRenderWater::MwClassId;
                entry.cubeMap = entry.cubeMap || bitmap.renderClassId == CPlugBitmapRenderCubeMap::MwClassId;
                entry.renderTarget = entry.renderTarget || bitmap.renderClassId == CPlugBitmapRenderScene3d::MwClassId;
            }
        }
        const auto index = static_cast<u32>(scene_.materials.size());
        scene_.materials.push_back(std::move(entry));
        materials_.emplace(material, index);
        return index;
    }

    PhysicsSandboxRenderScene& scene_;
    // Provenance and purpose describe the model being walked. AddModel replaces them, and the
    // instances made during the walk copy them.
    PhysicsSandboxRenderProvenance provenance_;
    PhysicsSandboxScenePurpose purpose_ = PhysicsSandboxScenePurpose::Environment;
    // Indices are stored instead of pointers because the scene's vectors move their elements when
    // they grow.
    std::unordered_map<const CPlugVisual*, u32> meshes_;
    std::unordered_map<const CPlugMaterial*, u32> materials_;
};

}  // namespace static_render_scene_detail

// The larger of the parent's level and the level's distance from the last one wins. With three
// levels under parent level 0, levels 0, 1 and 2 give 2, 1 and 0; under parent level 1 the last
// one gives 1 instead of 0.
u32 PhysicsSandboxRenderLodLevelForVisualMip(u32 parentLevel, u32 level, u32 levelCount)
{
    // Also keeps the unsigned subtraction below from wrapping around, which a count of 0 or a
    // level past the end would cause.
    if (levelCount == 0 || level >= levelCount) {
        return parentLevel;
    }
    return std::max(parentLevel, levelCount - 1 - level);
}

vantorel::experimental::PhysicsSandboxRenderSceneHandle BuildStaticRenderScene(
    const StaticSceneModelCollection& models) noexcept
{
    try {
        auto scene = std::make_shared<vantorel::experimental::PhysicsSandboxRenderScene>();
        // One builder serves all the models, because its caches are what let them share meshes and
        // materials.
        static_render_scene_detail::SceneBuilder builder(*scene);
        for (const StaticSceneModel& model : models.Models()) {
            builder.AddModel(model);
        }
        ClassifyPhysicsSandboxRenderLayers(*scene);
        return scene;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
