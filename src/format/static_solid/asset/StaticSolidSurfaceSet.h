#pragma once

#include "engine/core/Types.h"
#include "engine/core/nod/CMwNodRef.h"
#include "format/static_solid/archive/StaticSolidNodeKey.h"

#include <utility>
#include <vector>

class CPlugMaterial;
class CPlugSurface;
class CPlugSurfaceGeom;
class CPlugTree;
class StaticSolidArchiveVisual;

namespace DodoFormat {

class StaticSolidArchive;
struct ArchiveSurfaceGeometryRecord;

// Node keys to list indices: a key entered again keeps its place and takes
// the new index; lookups find the first equal key.
class StaticSolidKeyMap {
public:
    void Insert(const StaticSolidNodeKey& key, u32 index);
    // InvalidEngineIndex when absent.
    u32 Find(const StaticSolidNodeKey& key) const;
    u32 FindArchiveNode(u32 archiveNodeIndex) const;
    void Clear() { entries_.clear(); }

private:
    std::vector<std::pair<StaticSolidNodeKey, u32>> entries_;
};

// How a remapped tree copy trades its materials.
enum class StaticSolidRemapMode : u32 {
    Replacement = 0,
    DecorationSkin = 1,
};

// The collision side of a loaded static-solid archive: one surface per
// surface node, one geometry with its shape per geometry record, one
// material per material node, one visual per visual record, the links
// between them and the dirt-terrain remaps of the materials.
class StaticSolidSurfaceSet {
public:
    StaticSolidSurfaceSet();
    ~StaticSolidSurfaceSet();
    StaticSolidSurfaceSet(const StaticSolidSurfaceSet&) = delete;
    StaticSolidSurfaceSet& operator=(const StaticSolidSurfaceSet&) = delete;

    void Reset();
    // From the archive's node list and pools 6 to 10. A failed build leaves
    // a partly filled set for the caller to reset.
    bool Build(const StaticSolidArchive& archive);

    CPlugSurface* Surface(u32 index) const;
    CPlugSurfaceGeom* Geometry(u32 index) const;
    CPlugMaterial* Material(u32 index) const;
    StaticSolidArchiveVisual* Visual(u32 index) const;
    CPlugSurface* SurfaceByKey(const StaticSolidNodeKey& key) const;
    CPlugSurfaceGeom* GeometryByKey(const StaticSolidNodeKey& key) const;
    CPlugMaterial* MaterialByKey(const StaticSolidNodeKey& key) const;
    StaticSolidArchiveVisual* VisualByKey(const StaticSolidNodeKey& key) const;
    CPlugSurface* SurfaceOfArchiveNode(u32 archiveNodeIndex) const;
    u32 VisualCount() const { return static_cast<u32>(visuals_.size()); }

    // The process-wide default material of a surface material id; null from 31 on.
    static CPlugMaterial* DefaultMaterial(u32 id);

    // Swaps the materials of a tree copy, its surface's slots and all its
    // descendants for their remaps of the node's materials.
    void RemapMaterials(CPlugTree* tree, u32 archiveNodeIndex, StaticSolidRemapMode mode) const;

private:
    struct MaterialRemap {
        u32 archiveNodeIndex = 0;
        CPlugMaterial* material = nullptr;
        CMwNodRef<CPlugMaterial> replacement;
        CMwNodRef<CPlugMaterial> decorationSkin;
    };

    bool BuildGeometry(u32 index, const ArchiveSurfaceGeometryRecord& record, const StaticSolidArchive& archive);
    CPlugMaterial* Remap(CPlugMaterial* material, u32 archiveNodeIndex, StaticSolidRemapMode mode) const;

    std::vector<CMwNodRef<CPlugSurface>> surfaces_;
    std::vector<CMwNodRef<CPlugSurfaceGeom>> geometries_;
    std::vector<CMwNodRef<CPlugMaterial>> materials_;
    std::vector<CMwNodRef<StaticSolidArchiveVisual>> visuals_;
    StaticSolidKeyMap surfaceKeys_;
    StaticSolidKeyMap geometryKeys_;
    StaticSolidKeyMap visualKeys_;
    StaticSolidKeyMap materialKeys_;
    std::vector<MaterialRemap> remaps_;
    u32 surfaceCount_ = 0;
    u32 geometryCount_ = 0;
    u32 materialCount_ = 0;
};

}  // namespace DodoFormat
