/*
 * Builds the car's wheel and collision shape definition from the solid stored in a vehicle pack.
 * LoadFromPack finds the solid's pack entry through the asset graph, reads its body into an
 * archive, builds trees from that archive and passes both to BuildDefinition. The archive pools
 * supply names, surfaces and materials, while the trees supply parentage and poses, and a shape's
 * name joins the two. A step that fails gives an empty result, so no partly filled definition is
 * returned.
 */
#include "format/static_solid/vehicle_solid/DefaultVehicleSolidArchive.h"

#include "engine/core/nod/CMwId.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "format/archive/ids/PlugIds.h"
#include "format/assets/vehicle_assets/InstalledVehicleAssetGraph.h"
#include "format/pack/CPlugFilePack.h"
#include "format/static_solid/archive/StaticSolidArchive.h"
#include "format/static_solid/asset/LoadedStaticSolidAsset.h"
#include "format/static_solid/body/ArchiveBodyBuffer.h"
#include "format/static_solid/loading/StaticSolidArchiveLoading.h"

#include <array>
#include <new>
#include <string_view>
#include <vector>

namespace DodoFormat {

namespace default_vehicle_solid_archive_detail {

// Pool records are keyed by archive node as well as by node. Only those under this index are taken
// as shapes, and the root tree is looked up under the same index.
constexpr u32 ArchiveNode = 0;

// What a tree's name says about its shape. wheelIndex picks the slot in the definition's wheels
// and is read only when wheel is true, so the 0 in the body rows does not clash with the front
// left wheel.
struct ShapeName {
    std::string_view name;
    bool wheel;
    u32 wheelIndex;
    VehicleWheelSurfaceId surfaceId;
    VehicleCollisionRole role;
};

// The slots run front left, front right, rear right, rear left, so the rear right wheel is 2 and
// the rear left is 3.
constexpr std::array<ShapeName, 6> ShapeNames = {{
    {"FLSurf", true, 0, VehicleWheelSurfaceId::FrontLeft, VehicleCollisionRole::FrontLeftWheel},
    {"FRSurf", true, 1, VehicleWheelSurfaceId::FrontRight, VehicleCollisionRole::FrontRightWheel},
    {"RRSurf", true, 2, VehicleWheelSurfaceId::RearRight, VehicleCollisionRole::RearRightWheel},
    {"RLSurf", true, 3, VehicleWheelSurfaceId::RearLeft, VehicleCollisionRole::RearLeftWheel},
    {"BodySurf", false, 0, VehicleWheelSurfaceId::Invalid, VehicleCollisionRole::BodyMain},
    {"Sphere", false, 0, VehicleWheelSurfaceId::Invalid, VehicleCollisionRole::BodyMain},
}};

// The match is exact and case-sensitive. The result points into the constant table, so it stays
// valid, and null means the tree is no shape.
const ShapeName* FindShapeName(std::string_view name)
{
    for (const ShapeName& shape : ShapeNames) {
        if (shape.name == name) {
            return &shape;
        }
    }
    return nullptr;
}

// The first non-empty name pool 12 holds for the key.
const std::string* NodeName(const StaticSolidArchiveObjectPools& pools, const StaticSolidNodeKey& key)
{
    for (const ArchiveNodeNameRecord& record : pools.Pool<ArchivePool::NodeNames>().Records()) {
        if (record.key == key && !record.name.empty()) {
            return &record.name;
        }
    }
    return nullptr;
}

// The tree's surface, that surface's geometry, that geometry's record.
const ArchiveSurfaceGeometryRecord* GeometryOf(const StaticSolidArchiveObjectPools& pools,
                                               const StaticSolidNodeKey& tree)
{
    // The scan does not stop at a match, so if several links name the same tree the last one
    // decides. The surface records below are treated the same way, whereas the geometry lookup
    // takes its first match.
    std::optional<StaticSolidNodeKey> surface;
    for (const ArchiveTreeSurfaceLinkRecord& link : pools.Pool<ArchivePool::TreeSurfaceLinks>().Records()) {
        if (link.key == tree) {
            surface = link.surface;
        }
    }
    if (!surface) {
        return nullptr;
    }
    std::optional<StaticSolidNodeKey> geometry;
    for (const ArchiveSurfaceRecord& record : pools.Pool<ArchivePool::Surfaces>().Records()) {
        if (record.key == *surface) {
            geometry = record.geometry;
        }
    }
    if (!geometry) {
        return nullptr;
    }
    for (const ArchiveSurfaceGeometryRecord& record : pools.Pool<ArchivePool::SurfaceGeometries>().Records()) {
        if (record.key == *geometry) {
            return &record;
        }
    }
    return nullptr;
}

// The shape trees in node order, with their names; empty when a named tree
// cannot be found from the root.
std::optional<std::vector<const CPlugTree*>> ShapeTrees(const StaticSolidArchiveObjectPools& pools, CPlugTree& root)
{
    std::vector<const CPlugTree*> trees;
    for (const ArchiveNodeInstanceRecord& node : pools.Pool<ArchivePool::NodeInstances>().Records()) {
        if (node.key.archiveNodeIndex != ArchiveNode) {
            continue;
        }
        const std::string* name = NodeName(pools, node.key);
        if (name == nullptr || FindShapeName(*name) == nullptr) {
            continue;
        }
        // The pools know the node only by key, so its name is the bridge to the built tree that
        // carries parentage and pose.
        const CPlugTree* tree = root.GetPlugFromId(CMwId::CreateFromLocalName(*name));
        if (tree == nullptr) {
            return std::nullopt;
        }
        trees.push_back(tree);
    }
    return trees;
}

// Walks up from the tree's parent, so the nearest enclosing shape wins and unnamed trees in
// between are passed over. The result is a position in shapes, where wheels and bodies are counted
// together; empty means that no shape encloses this one.
std::optional<u32> ParentShapeIndex(const CPlugTree& tree, const std::vector<const CPlugTree*>& shapes)
{
    for (const CPlugTree* ancestor = tree.ParentTree(); ancestor != nullptr; ancestor = ancestor->ParentTree()) {
        for (u32 i = 0; i < shapes.size(); ++i) {
            if (shapes[i] == ancestor) {
                return i;
            }
        }
    }
    return std::nullopt;
}

// Runs over the nodes with the same filter and order as ShapeTrees. Each named node either adds
// its shape or ends the build, so the nth shape added is the one at position n in shapes, and
// parent indices keep their meaning. Skipping a bad shape instead of failing would shift the
// indices after it.
std::optional<ReplayVehicleSolidDefinition> BuildDefinition(const StaticSolidArchive& archive, CPlugTree& root)
{
    const StaticSolidArchiveObjectPools& pools = archive.Pools();
    const std::optional<std::vector<const CPlugTree*>> shapes = ShapeTrees(pools, root);
    if (!shapes) {
        return std::nullopt;
    }
    const auto& states = pools.Pool<ArchivePool::TreeStates>().Records();
    ReplayVehicleSolidDefinition definition;
    for (const ArchiveNodeInstanceRecord& node : pools.Pool<ArchivePool::NodeInstances>().Records()) {
        if (node.key.archiveNodeIndex != ArchiveNode) {
            continue;
        }
        const std::string* name = NodeName(pools, node.key);
        const ShapeName* shapeName = name != nullptr ? FindShapeName(*name) : nullptr;
        if (shapeName == nullptr) {
            continue;
        }
        const ArchiveSurfaceGeometryRecord* geometry = GeometryOf(pools, node.key);
        const CPlugTree* tree = root.GetPlugFromId(CMwId::CreateFromLocalName(*name));
        // The tree state is only required to exist; its content is not used here. The material
        // bound must hold before the value is cast to the enum further down.
        if (FindLocatedTreeState(states, node.key) == nullptr || geometry == nullptr ||
            geometry->localMaterial >= EPlugSurfaceMaterialId_Count || tree == nullptr) {
            return std::nullopt;
        }
        const std::optional<u32> parent = ParentShapeIndex(*tree, *shapes);
        GmIso4 localPose;
        // For a shape inside another shape the transform stops at that parent. Without a parent
        // the argument is null, as in the next call, so both poses are then the same.
        tree->GetThisToRootTransfo(localPose, 1, parent ? (*shapes)[*parent] : nullptr);
        GmIso4 absolutePose;
        tree->GetThisToRootTransfo(absolutePose, 1, nullptr);
        const std::array<float, 6>& bounds = geometry->leadingValues;

        VehicleCollisionShapeDefinition shape;
        shape.surfaceType = geometry->shapeKind;
        shape.localPose = localPose;
        // The six leading values are split into two triples, the first three and the last three.
        shape.localBounds = {{bounds[0], bounds[1], bounds[2]}, {bounds[3], bounds[4], bounds[5]}};
        shape.localMaterial = GmLocalMaterialIndex::FromIndex(geometry->localMaterial);
        shape.surfaceMaterial = static_cast<EPlugSurfaceMaterialId>(geometry->localMaterial);
        // Body shapes end here; what follows fills in a wheel slot.
        if (!shapeName->wheel) {
            if (!definition.collisionModel.AddBodyShape(shape, parent)) {
                return std::nullopt;
            }
            continue;
        }
        if (!definition.collisionModel.SetWheelShape(shapeName->role, shape, parent)) {
            return std::nullopt;
        }
        std::optional<VehicleWheelDefinition>& slot = definition.wheels[shapeName->wheelIndex];
        // A second tree with the same wheel name fails the whole load rather than replacing the
        // first.
        if (slot.has_value()) {
            return std::nullopt;
        }
        VehicleWheelDefinition wheel;
        wheel.surfaceId = shapeName->surfaceId;
        wheel.collisionRole = shapeName->role;
        // The radius is the middle value of the second triple: with 0.1, 0.4, 0.3 there, it is
        // 0.4.
        wheel.rollingRadius = bounds[4];
        // Both points start at the wheel surface's origin, taken from the absolute pose rather
        // than the one relative to a parent shape.
        wheel.forceApplicationPoint = absolutePose.translation;
        wheel.initialSurfacePoint = absolutePose.translation;
        wheel.restSurfacePose = absolutePose;
        slot = wheel;
    }
    // Catches what the loop cannot see, such as a shape name that never turned up in the pools.
    if (!definition.IsComplete()) {
        return std::nullopt;
    }
    return definition;
}

}  // namespace default_vehicle_solid_archive_detail

// The order matters: the archive gets its pack before the body is read, and the trees are built
// from the archive once that read has succeeded. The root tree comes from the local loaded asset,
// so the definition is built while that asset is still alive.
std::optional<ReplayVehicleSolidDefinition> DefaultVehicleSolidArchive::LoadFromPack(
    const CPlugFilePack& pack, const InstalledVehicleAssetGraph& graph)
{
    namespace d = default_vehicle_solid_archive_detail;
    const InstalledVehicleAssetNode* solidNode = graph.FindNode(PlugIds::Solid::ClassId);
    if (!graph.IsValid() || solidNode == nullptr) {
        return std::nullopt;
    }
    const CPlugFilePack::FileEntry* entry = pack.FindFile(solidNode->path);
    if (entry == nullptr) {
        return std::nullopt;
    }
    // The index comes from pointer distance, which requires FindFile to return an element of the
    // pack's own file array and not a copy.
    const u32 entryIndex = static_cast<u32>(entry - pack.Files().data());
    StaticSolidArchive archive;
    if (!archive.SetPack(&pack)) {
        return std::nullopt;
    }
    ArchiveBodyBuffer body;
    // A body whose decoded size differs from the size in the pack entry is refused, even if the
    // read itself reported success.
    if (!ReadStaticSolidArchiveBody(archive, pack, *entry, entryIndex, entryIndex + 1, solidNode->identifier,
                                    solidNode->path, &body, nullptr) ||
        !body.IsValid() || body.Size() != entry->size) {
        return std::nullopt;
    }
    LoadedStaticSolidAsset loaded;
    if (!loaded.Load(archive)) {
        return std::nullopt;
    }
    CPlugTree* root = loaded.Trees().TreeOfArchiveNode(d::ArchiveNode);
    if (root == nullptr) {
        return std::nullopt;
    }
    return d::BuildDefinition(archive, *root);
}

// The graph lives only for this call, which is enough because the other overload uses it just to
// find the solid's path and identifier.
std::optional<ReplayVehicleSolidDefinition> DefaultVehicleSolidArchive::LoadFromPack(const CPlugFilePack& pack)
{
    const std::optional<InstalledVehicleAssetGraph> graph = InstalledVehicleAssetGraph::ResolveFromPack(pack);
    if (!graph) {
        return std::nullopt;
    }
    return LoadFromPack(pack, *graph);
}

}  // namespace DodoFormat
