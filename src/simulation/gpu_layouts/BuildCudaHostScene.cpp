/*
 * Turns a collection of static scene models into the flat arrays of a CudaHostScene, whose records
 * refer to one another by index. A model becomes an actor, its prototype's collision tree is
 * walked with the pose carried down, and the surfaces found append their materials, and for meshes
 * their vertices, triangles and octree cells, to shared arrays. Acceleration, hash and validity
 * check follow in that order once the last model is in. Limits are tested before an array grows,
 * and the first failure ends the build with its code. The work happens on a local scene, moved to
 * the caller only at the end.
 */
#include "simulation/gpu_layouts/BuildCudaHostScene.h"

#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/GmSurfBox.h"
#include "engine/physics/surface/GmSurfEllipsoid.h"
#include "engine/physics/surface/GmSurfMesh.h"
#include "engine/physics/surface/GmSurfPolygon.h"
#include "engine/physics/surface/GmSurfSphere.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/static_scene/StaticSceneModelCollection.h"
#include "simulation/gpu_layouts/CudaSceneAcceleration.h"

#include <algorithm>
#include <new>

namespace vantorel::simulation {

namespace build_cuda_host_scene_detail {

using Result = CudaSceneBuildResult;

// Adding n entries to c under maximum m; exactly reaching m is allowed.
bool WouldOverflow(std::size_t c, std::size_t n, u32 m)
{
    // The first test keeps m - c from wrapping when c is already past the maximum, and comparing
    // with the difference avoids a sum c + n that could wrap. With c = 10 and m = 12, n = 2 gives
    // 2 > 2, which is false, so it fits; n = 3 does not.
    return c > m || n > m - c;
}

// Copies field by field, so a property added to CHmsItem needs its own line here to reach the
// flattened actor.
CudaSceneItemProperties Flatten(const CHmsItem::Properties& p)
{
    CudaSceneItemProperties out;
    out.contactInterest = static_cast<u32>(p.contactInterest);
    out.collisionGroup = static_cast<u32>(p.collisionGroup);
    out.dynamicType = static_cast<u32>(p.dynamicType);
    out.active = p.active;
    out.collisionStatic = p.collisionStatic;
    out.kinematicOnly = p.kinematicOnly;
    out.forcePointDynamicCollisionResponse = p.forcePointDynamicCollisionResponse;
    out.visionStatic = p.visionStatic;
    out.background = p.background;
    out.zombie = p.zombie;
    out.occluderForLightMap = p.occluderForLightMap;
    out.shadowTexCastedEnabled = p.shadowTexCastedEnabled;
    out.shadowFakeEnabled = p.shadowFakeEnabled;
    out.lightLensFlareEnabled = p.lightLensFlareEnabled;
    out.lightEmitter = p.lightEmitter;
    out.shadowTexCastedCount = p.shadowTexCastedCount;
    out.shadowCasterGroupMask = p.shadowCasterGroupMask;
    out.shadowReceiverGroupMask = p.shadowReceiverGroupMask;
    return out;
}

// Reads the defaults off a throwaway item and returns them by value, so they outlive it.
CHmsItem::Properties BlockMobilDefaults()
{
    CHmsItem item;
    item.ApplyBlockMobilDefaults();
    return item.GetProperties();
}

// Appends models to one scene and keeps the counters that run across them. It holds references to
// the scene and the limits, so both must outlive it. A failed call can leave an actor or materials
// already appended, so the scene is not usable after any result but Success.
class SceneBuilder {
public:
    SceneBuilder(CudaHostScene& scene, const CudaSceneBuildLimits& limits)
        : scene_(scene), limits_(limits), defaultProperties_(BlockMobilDefaults())
    {
    }

    Result AddModel(const StaticSceneModel& model, u32 installationOrder)
    {
        // Tested before the push: with a maximum of 4, the fifth model is refused.
        if (scene_.actors.size() >= limits_.maximumActors) {
            return Result::ActorOverflow;
        }
        CudaSceneActor actor;
        actor.worldPose = model.WorldIso();
        // The defaults stand in as a whole set; a model with properties of its own takes none of
        // them.
        CHmsItem::Properties properties = model.ItemProperties().value_or(defaultProperties_);
        // Overrides even properties the model brought itself, but on the copy, so the model is
        // unchanged. It must come before Flatten, which reads the flag.
        if (model.Purpose() == StaticScenePurpose::CheckpointTrigger) {
            properties.collisionStatic = true;
        }
        actor.itemProperties = Flatten(properties);
        actor.installationOrder = installationOrder;
        actor.purpose = static_cast<u32>(model.Purpose());
        if (const auto& identity = model.CheckpointIdentity()) {
            actor.hasCheckpoint = 1;
            actor.checkpointRole = static_cast<u32>(identity->raceRole);
            actor.raceBlockId = identity->raceBlockId;
            actor.respawnUsesCurrentTransform = identity->respawnUsesCurrentTransform;
            // Slots number the actors with the Checkpoint role from 0 without gaps, in model
            // order; other roles keep the record's default slot and use none up. If models 2 and 5
            // are the first two with the role, they get slots 0 and 1.
            if (identity->raceRole == BlockRaceRole::Checkpoint) {
                if (checkpointSlots_ >= limits_.maximumCheckpoints) {
                    return Result::CheckpointOverflow;
                }
                actor.checkpointSlot = checkpointSlots_++;
            }
        }
        if (const auto& spawn = model.CheckpointSpawnIso()) {
            actor.hasCheckpointSpawn = 1;
            actor.checkpointSpawn = *spawn;
        }
        // Taken before the push, so it is the index the new actor is about to get; AddSurface
        // stamps it on the surfaces of this model.
        actorIndex_ = static_cast<u32>(scene_.actors.size());
        scene_.actors.push_back(actor);
        // Held in a local until the walk returns, because the tree below is a bare pointer
        // obtained from this instance.
        const CMwNodRef<CPlugSolid> instance = model.Prototype().CreateInstance();
        if (!instance) {
            return Result::PrototypeConstructionFailed;
        }
        // The actor was pushed by value before the instance existed, so the mass goes into the
        // stored element and not into the local copy.
        scene_.actors.back().solidMass = instance->Physical().Parameters().mass;
        const CPlugTree* tree = instance->CollisionTree();
        // Having no collision tree is not a failure: the actor stays in the scene without
        // surfaces.
        if (tree == nullptr) {
            return Result::Success;
        }
        return Walk(*tree, model.WorldIso(), true);
    }

private:
    // Depth first; a node's own surface comes after its children's.
    Result Walk(const CPlugTree& node, const GmIso4& parentPose, bool parentPathEnabled)
    {
        GmIso4 pose;
        node.ComposeCollisionIso(parentPose, pose);
        // Going down the tree the flag can only turn from true to false: one node without a world
        // box clears it for its own surface and for the whole subtree. Surfaces there are still
        // added, but may not append static collision records.
        const bool pathEnabled = parentPathEnabled && node.HasWorldBox();
        for (u32 i = 0; i < node.GetChildCount(); ++i) {
            if (const CPlugTree* child = node.GetChild(i)) {
                const Result result = Walk(*child, pose, pathEnabled);
                if (result != Result::Success) {
                    return result;
                }
            }
        }
        const CPlugSurface* surface = CPlugSurface::Of(node.Surface());
        // Tested after the children were walked, so a node that refuses collision or has no
        // geometry drops only its own surface, not those below it.
        if (!node.AllowsSurfaceCollision() || surface == nullptr || surface->Geometry() == nullptr) {
            return Result::Success;
        }
        return AddSurface(*surface, pose, pathEnabled);
    }

    // Fills the record locally and pushes it last, once its material and mesh ranges are known. A
    // failure midway can leave materials that belong to no surface; Build then drops the whole
    // scene.
    Result AddSurface(const CPlugSurface& source, const GmIso4& pose, bool pathEnabled)
    {
        if (scene_.surfaces.size() >= limits_.maximumSurfaces) {
            return Result::SurfaceOverflow;
        }
        const GmSurf& geometry = *source.Geometry();
        CudaSceneSurface surface;
        surface.actorIndex = actorIndex_;
        surface.localToWorld = pose;
        surface.worldToLocal.SetInverse(pose);
        geometry.GetBoundingBox(surface.localBounds);
        // Derived from localBounds, which must be filled first.
        surface.worldBounds.SetMult(surface.localBounds, pose);
        surface.primitiveMaterial = geometry.material.Index();
        surface.usesSphereContactBuffer = geometry.UsesSphereContactBuffer() != 0;
        surface.allowsStaticCollisionRecordAppend = pathEnabled && source.AllowsStaticCollisionRecordAppend() != 0;

        const u32 materialCount = source.MaterialCount();
        if (WouldOverflow(scene_.materials.size(), materialCount, limits_.maximumMaterials)) {
            return Result::MaterialOverflow;
        }
        // The surface owns a contiguous run of the shared array, so the start is read before the
        // loop appends. With 7 materials present and 3 to add, firstMaterial is 7 and the run
        // covers entries 7 to 9.
        surface.firstMaterial = static_cast<u32>(scene_.materials.size());
        surface.materialCount = materialCount;
        for (u32 k = 0; k < materialCount; ++k) {
            const auto local = GmLocalMaterialIndex::FromIndex(static_cast<u16>(k));
            scene_.materials.push_back(static_cast<u32>(source.SurfaceMaterialIdFromLocalIndex(local)));
        }

        // Only the fields of the matching shape are filled and the others keep their defaults, so
        // a reader must look at type first. Geometry matching none of the branches fails the
        // build.
        if (GmSurf::IsExactly<GmSurfSphere>(&geometry)) {
            surface.type = static_cast<u32>(GmSurf::EGmSurfType::Sphere);
            surface.sphereRadius = static_cast<const GmSurfSphere&>(geometry).radius;
        } else if (GmSurf::IsExactly<GmSurfEllipsoid>(&geometry)) {
            surface.type = static_cast<u32>(GmSurf::EGmSurfType::Ellipsoid);
            surface.ellipsoidRadii = static_cast<const GmSurfEllipsoid&>(geometry).radii;
        } else if (GmSurf::IsExactly<GmSurfBox>(&geometry)) {
            const auto& box = static_cast<const GmSurfBox&>(geometry);
            surface.type = static_cast<u32>(GmSurf::EGmSurfType::Box);
            surface.boxCenter = box.center;
            surface.boxHalfExtents = box.halfExtents;
        } else if (GmSurf::IsExactly<GmSurfPolygon>(&geometry)) {
            const auto& polygon = static_cast<const GmSurfPolygon&>(geometry);
            surface.type = static_cast<u32>(GmSurf::EGmSurfType::Polygon);
            std::copy(polygon.vertices.begin(), polygon.vertices.end(), surface.polygonVertices);
            surface.polygonVertexCount = polygon.VertexCount();
            surface.polygonNormal = polygon.normal;
            surface.polygonBackSide = polygon.backSide;
        } else if (GmSurf::IsExactly<GmSurfMesh>(&geometry)) {
            surface.type = static_cast<u32>(GmSurf::EGmSurfType::Mesh);
            const Result result = AddMesh(static_cast<const GmSurfMesh&>(geometry), surface);
            if (result != Result::Success) {
                return result;
            }
        } else {
            return Result::UnsupportedGeometry;
        }
        scene_.surfaces.push_back(surface);
        return Result::Success;
    }

    // The three capacities are tested before the first append, so a refused mesh adds nothing to
    // these arrays. The ranges go into the caller's surface, which is not in the scene yet.
    Result AddMesh(const GmSurfMesh& mesh, CudaSceneSurface& surface)
    {
        if (WouldOverflow(scene_.vertices.size(), mesh.VertexCount(), limits_.maximumVertices)) {
            return Result::VertexOverflow;
        }
        if (WouldOverflow(scene_.triangles.size(), mesh.TriangleCount(), limits_.maximumTriangles)) {
            return Result::TriangleOverflow;
        }
        if (WouldOverflow(scene_.octreeCells.size(), mesh.OctreeCellCount(), limits_.maximumOctreeCells)) {
            return Result::OctreeOverflow;
        }
        surface.firstVertex = static_cast<u32>(scene_.vertices.size());
        surface.vertexCount = mesh.VertexCount();
        scene_.vertices.insert(scene_.vertices.end(), mesh.Vertices().begin(), mesh.Vertices().end());
        surface.firstTriangle = static_cast<u32>(scene_.triangles.size());
        surface.triangleCount = mesh.TriangleCount();
        for (const GmSurfMeshTriangle& source : mesh.Triangles()) {
            CudaSceneTriangle triangle;
            triangle.normal = source.normal;
            triangle.planeDistance = source.planeDistance;
            // Copied without adding firstVertex, so the indices count from the mesh's own first
            // vertex: with firstVertex 100, index 5 means scene vertex 105.
            std::copy(source.vertexIndex.begin(), source.vertexIndex.end(), triangle.vertexIndices);
            triangle.material = source.material.Index();
            scene_.triangles.push_back(triangle);
        }
        surface.firstOctreeCell = static_cast<u32>(scene_.octreeCells.size());
        surface.octreeCellCount = mesh.OctreeCellCount();
        for (const SMeshOctreeCell& source : mesh.OctreeCells()) {
            CudaSceneOctreeCell cell;
            cell.bounds = source.Bounds();
            cell.subtreeEntryCount = source.SubtreeEntryCount();
            cell.containsTriangle = source.ContainsTriangle() ? 1 : 0;
            // Zero is also a real triangle index, so containsTriangle has to be read first. The
            // index is not shifted by firstTriangle.
            cell.triangleIndex = source.ContainsTriangle() ? source.TriangleIndex() : 0;
            scene_.octreeCells.push_back(cell);
        }
        return Result::Success;
    }

    CudaHostScene& scene_;
    const CudaSceneBuildLimits& limits_;
    CHmsItem::Properties defaultProperties_;
    u32 checkpointSlots_ = 0;
    // The actor whose tree is being walked; set by AddModel before Walk starts.
    u32 actorIndex_ = 0;
};

Result Build(const StaticSceneModelCollection& source, CudaHostScene& destination, const CudaSceneBuildLimits& limits)
{
    CudaHostScene scene;
    const auto& models = source.Models();
    // Capped by the limit, since AddModel refuses further actors and the extra room would go
    // unused.
    scene.actors.reserve(std::min<std::size_t>(models.size(), limits.maximumActors));
    SceneBuilder builder(scene, limits);
    // A successful AddModel pushes exactly one actor, so i is both the installation order and the
    // actor's index.
    for (u32 i = 0; i < models.size(); ++i) {
        const Result result = builder.AddModel(models[i], i);
        if (result != Result::Success) {
            return result;
        }
    }
    if (!BuildCudaSceneAcceleration(scene, limits.maximumAccelerationCells)) {
        return Result::AccelerationOverflow;
    }
    // Follows the acceleration build so that the hash is taken over the scene as it is handed out;
    // a change made after this line would leave it stale.
    scene.deterministicHash = ComputeCudaHostSceneHash(scene);
    if (!scene.Valid(limits)) {
        return Result::InvalidSource;
    }
    destination = std::move(scene);
    return Result::Success;
}

}  // namespace build_cuda_host_scene_detail

// Returns string literals, which live as long as the program and are not freed by the caller.
const char* CudaSceneBuildResultName(CudaSceneBuildResult result) noexcept
{
    switch (result) {
    case CudaSceneBuildResult::Success: return "success";
    case CudaSceneBuildResult::InvalidSource: return "invalid_source";
    case CudaSceneBuildResult::PrototypeConstructionFailed: return "prototype_construction_failed";
    case CudaSceneBuildResult::UnsupportedGeometry: return "unsupported_geometry";
    case CudaSceneBuildResult::ActorOverflow: return "actor_overflow";
    case CudaSceneBuildResult::SurfaceOverflow: return "surface_overflow";
    case CudaSceneBuildResult::MaterialOverflow: return "material_overflow";
    case CudaSceneBuildResult::VertexOverflow: return "vertex_overflow";
    case CudaSceneBuildResult::TriangleOverflow: return "triangle_overflow";
    case CudaSceneBuildResult::OctreeOverflow: return "octree_overflow";
    case CudaSceneBuildResult::AccelerationOverflow: return "acceleration_overflow";
    case CudaSceneBuildResult::CheckpointOverflow: return "checkpoint_overflow";
    case CudaSceneBuildResult::AllocationFailed: return "allocation_failed";
    }
    return "unknown";
}

CudaSceneBuildResult BuildCudaHostScene(const StaticSceneModelCollection& source, CudaHostScene* destination,
                                        const CudaSceneBuildLimits& limits) noexcept
{
    // The null test comes first, so destination is dereferenced below only when it points to
    // something.
    if (destination == nullptr || !source.IsComplete() || source.Empty()) {
        return CudaSceneBuildResult::InvalidSource;
    }
    // An exception leaving a noexcept function ends the program, so both handlers turn it into a
    // result. The one for bad_alloc must stand before the catch-all to keep its own code.
    try {
        return build_cuda_host_scene_detail::Build(source, *destination, limits);
    } catch (const std::bad_alloc&) {
        return CudaSceneBuildResult::AllocationFailed;
    } catch (...) {
        // The builder's door: any other escape refuses the source.
        return CudaSceneBuildResult::InvalidSource;
    }
}

}  // namespace vantorel::simulation
