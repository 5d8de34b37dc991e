/*
 * Creates the surfaces, geometries, visuals and materials of an archive and finds them again by
 * node key. Build first allocates the objects, then registers keys, and then fills and links them
 * in passes that depend on the earlier ones. Each list is paired with a key map that turns a node
 * key into a list index, and the ByKey lookups return null when that index is out of range.
 * Material remaps recorded during Build are applied later, when RemapMaterials walks a tree.
 */
#include "format/static_solid/asset/StaticSolidSurfaceSet.h"

#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/CPlugSurfaceGeom.h"
#include "engine/physics/surface/CPlugSurfaceMaterialLibrary.h"
#include "engine/physics/surface/GmSurfBox.h"
#include "engine/physics/surface/GmSurfEllipsoid.h"
#include "engine/physics/surface/GmSurfMesh.h"
#include "engine/physics/surface/GmSurfSphere.h"
#include "engine/rendering/material/CPlugMaterial.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/resources/material/GmLocalMaterialIndex.h"
#include "format/archive/LittleEndian.h"
#include "format/static_solid/archive/StaticSolidArchive.h"
#include "format/static_solid/asset/ArchiveVisualDecoding.h"
#include "format/static_solid/asset/StaticSolidArchiveVisual.h"

#include <bit>
#include <memory>
#include <new>
#include <optional>

namespace DodoFormat {

namespace static_solid_surface_set_detail {

constexpr u32 VertexSize = 12;
constexpr u32 TriangleSize = 32;
constexpr u32 CellSize = 32;

float LoadFloat(const u8* p)
{
    return std::bit_cast<float>(LoadLittleEndianU32(p));
}

GmVec3 LoadVec3(const u8* p)
{
    return {LoadFloat(p), LoadFloat(p + 4), LoadFloat(p + 8)};
}

// The bytes of one mesh array of a geometry's node: an invalid descriptor
// is an empty array, anything else must hold exactly count x size bytes.
std::optional<ArchiveMemorySpan> MeshArray(const ArchiveByteSpan& descriptor, u32 archiveNodeIndex, u32 elementSize,
                                           const StaticSolidArchive& archive)
{
    ArchiveMemorySpan bytes = ArchiveMemorySpan::Empty();
    if (descriptor.valid) {
        if (archiveNodeIndex == InvalidEngineIndex) {
            return std::nullopt;
        }
        const u64 length = static_cast<u64>(descriptor.count) * descriptor.width;
        if (length > 0xFFFFFFFFu) {
            return std::nullopt;
        }
        bytes = archive.NodeBodySpan(archiveNodeIndex, descriptor.offset, static_cast<u32>(length));
    }
    // The division keeps count x size from wrapping in 32 bits. The equality also rejects a
    // descriptor whose width differs from the element size: 10 vertices of width 16 give 160
    // bytes, not the 120 expected. An absent array passes as 0 bytes for 0 elements.
    if (!bytes.valid || descriptor.count > 0xFFFFFFFFu / elementSize ||
        bytes.size != descriptor.count * elementSize || (bytes.size != 0 && bytes.data == nullptr)) {
        return std::nullopt;
    }
    return bytes;
}

std::unique_ptr<GmSurf> MeshShape(const ArchiveSurfaceGeometryRecord& record, const StaticSolidArchive& archive)
{
    const u32 node = record.key.archiveNodeIndex;
    const std::optional<ArchiveMemorySpan> vertexBytes = MeshArray(record.arrays.vertices, node, VertexSize, archive);
    const std::optional<ArchiveMemorySpan> triangleBytes =
        MeshArray(record.arrays.triangles, node, TriangleSize, archive);
    const std::optional<ArchiveMemorySpan> cellBytes = MeshArray(record.arrays.cells, node, CellSize, archive);
    if (!vertexBytes || !triangleBytes || !cellBytes) {
        return nullptr;
    }
    // MeshArray has already ensured an exact multiple of the element size, so this division and
    // those below leave no remainder.
    std::vector<GmVec3> vertices(vertexBytes->size / VertexSize);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        vertices[i] = LoadVec3(vertexBytes->data + i * VertexSize);
    }
    std::vector<GmSurfMeshTriangle> triangles(triangleBytes->size / TriangleSize);
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        // Layout of the 32 bytes: normal at 0, plane distance at 12, three vertex indices from 16
        // and a 16-bit material at 28. The last two bytes are not read.
        const u8* p = triangleBytes->data + i * TriangleSize;
        GmSurfMeshTriangle& triangle = triangles[i];
        triangle.normal = LoadVec3(p);
        triangle.planeDistance = LoadFloat(p + 12);
        triangle.vertexIndex = {LoadLittleEndianU32(p + 16), LoadLittleEndianU32(p + 20), LoadLittleEndianU32(p + 24)};
        triangle.material = GmLocalMaterialIndex::FromIndex(LoadLittleEndianU16(p + 28));
    }
    std::vector<SMeshOctreeCell> cells;
    cells.reserve(cellBytes->size / CellSize);
    for (u32 offset = 0; offset < cellBytes->size; offset += CellSize) {
        // Layout of the 32 bytes: subtree entry count at 0, two box vectors at 4 and 16, and the
        // triangle number at 28.
        const u8* p = cellBytes->data + offset;
        const GmBoxAligned bounds{LoadVec3(p + 4), LoadVec3(p + 16)};
        // Read as signed because a negative number marks a branch: 0xFFFFFFFF becomes -1 and makes
        // a branch cell, while 5 makes a cell for triangle 5.
        const s32 triangle = static_cast<s32>(LoadLittleEndianU32(p + 28));
        SMeshOctreeCell cell = triangle < 0 ? SMeshOctreeCell::Branch(bounds)
                                            : SMeshOctreeCell::Triangle(bounds, static_cast<u32>(triangle));
        cell.SetSubtreeEntryCount(LoadLittleEndianU32(p));
        cells.push_back(cell);
    }
    auto mesh = std::make_unique<GmSurfMesh>();
    mesh->material = GmLocalMaterialIndex::FromIndex(record.localMaterial);
    // The vectors are moved into the mesh. If it refuses them, the null returned here makes the
    // whole Build fail.
    if (!mesh->SetGeometry(std::move(vertices), std::move(triangles), std::move(cells),
                           GmSurfMesh::PlaneSource::Archived)) {
        return nullptr;
    }
    return mesh;
}

std::unique_ptr<GmSurf> Shape(const ArchiveSurfaceGeometryRecord& record, const StaticSolidArchive& archive)
{
    std::unique_ptr<GmSurf> shape;
    // The mesh case returns directly because MeshShape sets the material itself; the other kinds
    // get it after the switch. An unlisted kind gives null, which BuildGeometry reports as a
    // failure.
    switch (static_cast<GmSurf::EGmSurfType>(record.shapeKind)) {
    case GmSurf::EGmSurfType::Sphere:
        shape = std::make_unique<GmSurfSphere>();
        break;
    case GmSurf::EGmSurfType::Ellipsoid:
        shape = std::make_unique<GmSurfEllipsoid>();
        break;
    case GmSurf::EGmSurfType::Box:
        shape = std::make_unique<GmSurfBox>();
        break;
    case GmSurf::EGmSurfType::Mesh:
        return MeshShape(record, archive);
    default:
        return nullptr;
    }
    shape->material = GmLocalMaterialIndex::FromIndex(record.localMaterial);
    return shape;
}

// Replaces the list with count newly made objects, so later passes can fill or link them by index.
template <typename T>
void Create(std::vector<CMwNodRef<T>>& list, u32 count)
{
    list.clear();
    list.reserve(count);
    for (u32 i = 0; i < count; ++i) {
        list.push_back(MakeMwNod<T>());
    }
}

// Both limits are needed: Build sets the counts before it creates the objects, so an allocation
// failure can leave a list shorter than its count. Lookups pass the result of Find straight in, so
// a missing key relies on InvalidEngineIndex lying outside the range to become null.
template <typename T>
T* At(const std::vector<CMwNodRef<T>>& list, u32 index, u32 count)
{
    return index < count && index < list.size() ? list[index].Get() : nullptr;
}

}  // namespace static_solid_surface_set_detail

// Keeps keys unique: inserting a known key overwrites its index and leaves the entry at its old
// position. The search is linear, so filling the map takes time quadratic in the number of keys.
void StaticSolidKeyMap::Insert(const StaticSolidNodeKey& key, u32 index)
{
    for (auto& entry : entries_) {
        if (entry.first == key) {
            entry.second = index;
            return;
        }
    }
    entries_.emplace_back(key, index);
}

u32 StaticSolidKeyMap::Find(const StaticSolidNodeKey& key) const
{
    for (const auto& entry : entries_) {
        if (entry.first == key) {
            return entry.second;
        }
    }
    return InvalidEngineIndex;
}

// Ignores the node inside the file and returns the earliest inserted match. With entries (4, 10)
// and (4, 12) in that order, asking for file 4 gives the index stored for (4, 10).
u32 StaticSolidKeyMap::FindArchiveNode(u32 archiveNodeIndex) const
{
    for (const auto& entry : entries_) {
        if (entry.first.archiveNodeIndex == archiveNodeIndex) {
            return entry.second;
        }
    }
    return InvalidEngineIndex;
}

StaticSolidSurfaceSet::StaticSolidSurfaceSet() = default;
StaticSolidSurfaceSet::~StaticSolidSurfaceSet() = default;

// Surfaces let go of their materials before any list is cleared. The loop checks the list size as
// well as the count, since a Build cut short may have created fewer surfaces than counted.
void StaticSolidSurfaceSet::Reset()
{
    for (u32 i = 0; i < surfaceCount_ && i < surfaces_.size(); ++i) {
        if (surfaces_[i]) {
            surfaces_[i]->ClearMaterials();
        }
    }
    surfaces_.clear();
    geometries_.clear();
    materials_.clear();
    visuals_.clear();
    surfaceKeys_.Clear();
    geometryKeys_.Clear();
    visualKeys_.Clear();
    materialKeys_.Clear();
    remaps_.clear();
    surfaceCount_ = geometryCount_ = materialCount_ = 0;
}

// Expects a set that was just reset, because the key maps are not cleared here. On failure it
// returns false and leaves the partly built content behind; LoadedStaticSolidAsset::Load then
// resets it.
bool StaticSolidSurfaceSet::Build(const StaticSolidArchive& archive)
{
    namespace d = static_solid_surface_set_detail;
    try {
        static_cast<void>(PlugSurfaceMaterials());
        const StaticSolidArchiveObjectPools& pools = archive.Pools();
        const auto& nodes = pools.Pool<ArchivePool::NodeInstances>().Records();
        if (!nodes.empty()) {
            u32 surfaces = 0;
            u32 materials = 0;
            for (const ArchiveNodeInstanceRecord& node : nodes) {
                surfaces += node.IsSurface() ? 1 : 0;
                materials += node.IsMaterial() ? 1 : 0;
            }
            surfaceCount_ = surfaces;
            materialCount_ = materials;
            // Geometries and visuals get one object per pool record, whereas surfaces and
            // materials get one per parsed node of that class. The index passes below number them
            // the same way.
            geometryCount_ = pools.Pool<ArchivePool::SurfaceGeometries>().Count();
            d::Create(surfaces_, surfaceCount_);
            d::Create(geometries_, geometryCount_);
            d::Create(visuals_, pools.Pool<ArchivePool::Visuals>().Count());
            d::Create(materials_, materialCount_);
        }

        u32 surfaceIndex = 0;
        u32 materialIndex = 0;
        // Repeats the tests of the counting loop in the same order, so each index stays below its
        // count. Nodes surface, material, surface give surfaces 0 and 1 and material 0.
        for (const ArchiveNodeInstanceRecord& node : nodes) {
            if (node.IsSurface()) {
                surfaceKeys_.Insert(node.key, surfaceIndex++);
            } else if (node.IsMaterial()) {
                if (CPlugMaterial* material = Material(materialIndex)) {
                    // A starting value for materials that have no record in the materials pool;
                    // the next pass applies the stored definition to those that do.
                    material->SetSurfaceMaterialId(EPlugSurfaceMaterialId_Concrete);
                }
                materialKeys_.Insert(node.key, materialIndex++);
            }
        }

        const auto& materialRecords = pools.Pool<ArchivePool::Materials>().Records();
        for (const ArchiveMaterialRecord& record : materialRecords) {
            if (CPlugMaterial* material = MaterialByKey(record.key)) {
                record.definition.material.surface.ApplyTo(*material);
                material->SetReplayRenderDefinition(record.definition.material.render);
            }
        }
        remaps_.clear();
        for (const ArchiveMaterialRecord& record : materialRecords) {
            // Only materials with a dirt definition get a remap. It holds two library materials,
            // one chosen by the dirt's surface id and one with id 0, and Remap picks between them
            // by mode.
            const std::optional<MaterialAssetDefinition>& dirt = record.definition.remaps.terrainModifierDirt;
            CPlugMaterial* material = MaterialByKey(record.key);
            if (!dirt.has_value() || material == nullptr) {
                continue;
            }
            MaterialRemap remap;
            remap.archiveNodeIndex = record.key.archiveNodeIndex;
            remap.material = material;
            remap.replacement.MwSetNod(DefaultMaterial(static_cast<u32>(dirt->surface.MaterialId())));
            remap.decorationSkin.MwSetNod(DefaultMaterial(0));
            remaps_.push_back(std::move(remap));
        }

        u32 geometryIndex = 0;
        for (const ArchiveSurfaceGeometryRecord& record : pools.Pool<ArchivePool::SurfaceGeometries>().Records()) {
            // The index advances even for a record with an invalid key, so object and record
            // positions stay equal: if record 1 is skipped, record 2 still fills geometry 2.
            const u32 index = geometryIndex++;
            if (record.key.IsValid() && !BuildGeometry(index, record, archive)) {
                return false;
            }
        }

        u32 visualIndex = 0;
        for (const ArchiveVisualRecord& record : pools.Pool<ArchivePool::Visuals>().Records()) {
            const u32 index = visualIndex++;
            if (record.key.IsValid() && index < VisualCount()) {
                // The description is used up within this statement, while the archive's bodies its
                // byte spans refer to are still there.
                FillArchiveVisual(*visuals_[index], DecodeArchiveVisual(record, archive));
                visualKeys_.Insert(record.key, index);
            }
        }

        for (const ArchiveSurfaceRecord& record : pools.Pool<ArchivePool::Surfaces>().Records()) {
            CPlugSurface* surface = SurfaceByKey(record.key);
            CPlugSurfaceGeom* geometry = GeometryByKey(record.geometry);
            // A surface without a known node or geometry is passed over and does not fail the
            // build. Geometry keys must already be registered, and the material count is set here,
            // before the next pass writes entries by index.
            if (surface == nullptr || geometry == nullptr) {
                continue;
            }
            surface->SetGeometry(geometry);
            if (record.materialCount != 0 && surface->SetMaterialCount(record.materialCount) == 0) {
                return false;
            }
        }

        for (const ArchiveSurfaceMaterialRecord& record : pools.Pool<ArchivePool::SurfaceMaterials>().Records()) {
            CPlugSurface* surface = SurfaceByKey(record.key);
            // Stricter than the pass above: a missing surface or material, or a rejected index,
            // fails the whole build. An entry not marked as referenced takes the library material
            // for its id.
            if (surface == nullptr) {
                return false;
            }
            CPlugMaterial* material =
                record.referenced != 0 ? MaterialByKey(record.material) : DefaultMaterial(record.surfaceMaterialId);
            if (material == nullptr || surface->SetMaterialAt(record.index, material) == 0) {
                return false;
            }
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool StaticSolidSurfaceSet::BuildGeometry(u32 index, const ArchiveSurfaceGeometryRecord& record,
                                          const StaticSolidArchive& archive)
{
    namespace d = static_solid_surface_set_detail;
    // Not an error: when no node was parsed the geometry count is 0, and geometry records are
    // passed over.
    if (index >= geometryCount_) {
        return true;
    }
    std::unique_ptr<GmSurf> shape = d::Shape(record, archive);
    if (!shape) {
        return false;
    }
    geometries_[index]->SetGmSurf(std::move(shape));
    // The key is registered only once the shape is set, so a lookup by key does not find a
    // geometry that failed to build.
    geometryKeys_.Insert(record.key, index);
    return true;
}

CPlugSurface* StaticSolidSurfaceSet::Surface(u32 index) const
{
    return static_solid_surface_set_detail::At(surfaces_, index, surfaceCount_);
}

CPlugSurfaceGeom* StaticSolidSurfaceSet::Geometry(u32 index) const
{
    return static_solid_surface_set_detail::At(geometries_, index, geometryCount_);
}

CPlugMaterial* StaticSolidSurfaceSet::Material(u32 index) const
{
    return static_solid_surface_set_detail::At(materials_, index, materialCount_);
}

StaticSolidArchiveVisual* StaticSolidSurfaceSet::Visual(u32 index) const
{
    return static_solid_surface_set_detail::At(visuals_, index, VisualCount());
}

CPlugSurface* StaticSolidSurfaceSet::SurfaceByKey(const StaticSolidNodeKey& key) const
{
    return Surface(surfaceKeys_.Find(key));
}

CPlugSurfaceGeom* StaticSolidSurfaceSet::GeometryByKey(const StaticSolidNodeKey& key) const
{
    return Geometry(geometryKeys_.Find(key));
}

CPlugMaterial* StaticSolidSurfaceSet::MaterialByKey(const StaticSolidNodeKey& key) const
{
    return Material(materialKeys_.Find(key));
}

StaticSolidArchiveVisual* StaticSolidSurfaceSet::VisualByKey(const StaticSolidNodeKey& key) const
{
    return Visual(visualKeys_.Find(key));
}

CPlugSurface* StaticSolidSurfaceSet::SurfaceOfArchiveNode(u32 archiveNodeIndex) const
{
    return Surface(surfaceKeys_.FindArchiveNode(archiveNodeIndex));
}

CPlugMaterial* StaticSolidSurfaceSet::DefaultMaterial(u32 id)
{
    return PlugSurfaceMaterials().Default(id);
}

// Matches on both file and material, so a material is left alone when the caller names another
// file. Without a match, or if the chosen replacement is empty in each matching entry, the
// material comes back unchanged; null stays null.
CPlugMaterial* StaticSolidSurfaceSet::Remap(CPlugMaterial* material, u32 archiveNodeIndex,
                                            StaticSolidRemapMode mode) const
{
    if (material == nullptr) {
        return nullptr;
    }
    for (const MaterialRemap& remap : remaps_) {
        if (remap.archiveNodeIndex != archiveNodeIndex || remap.material != material) {
            continue;
        }
        CPlugMaterial* replacement =
            mode == StaticSolidRemapMode::Replacement ? remap.replacement.Get() : remap.decorationSkin.Get();
        if (replacement != nullptr) {
            return replacement;
        }
    }
    return material;
}

// Handles the tree's own material, then its surface's table, then its children recursively. The
// table is changed in the surface itself, so trees sharing that surface all see it. Meeting it
// again is harmless, since replacements come from the library and the remaps list only archive
// materials.
void StaticSolidSurfaceSet::RemapMaterials(CPlugTree* tree, u32 archiveNodeIndex, StaticSolidRemapMode mode) const
{
    if (tree == nullptr) {
        return;
    }
    tree->SetMaterial(Remap(tree->Material(), archiveNodeIndex, mode));
    if (CPlugSurface* surface = CPlugSurface::Of(tree->Surface())) {
        for (u32 i = 0; i < surface->MaterialCount(); ++i) {
            // Empty slots are skipped and stay empty.
            if (CPlugMaterial* material = surface->MaterialAt(i)) {
                surface->SetMaterialAt(i, Remap(material, archiveNodeIndex, mode));
            }
        }
    }
    const u32 count = tree->GetChildCount();
    for (u32 i = 0; i < count; ++i) {
        RemapMaterials(tree->GetChild(i), archiveNodeIndex, mode);
    }
}

}  // namespace DodoFormat
