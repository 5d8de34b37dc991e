#pragma once

#include "engine/core/Types.h"
#include "format/static_solid/asset/StaticSolidSurfaceSet.h"
#include "format/static_solid/asset/StaticSolidTreeSet.h"

#include <vector>

class CPlugTree;

namespace DodoFormat {

class StaticSolidArchive;
struct ArchiveFileReferenceRecord;

// The engine objects of one read static-solid archive: its plug trees with
// their surfaces, visuals and materials, and its file-reference records
// (kept for the warp flags). Either empty, fully loaded, or loaded up to
// the trees when the archive parsed no node.
class LoadedStaticSolidAsset {
public:
    // The display kind the static scene evaluates display modes for.
    static constexpr u32 StaticSceneDisplayKind = 2;

    void Reset();
    // On failure the asset is reset.
    bool Load(const StaticSolidArchive& archive);

    const StaticSolidTreeSet& Trees() const { return trees_; }
    const StaticSolidSurfaceSet& Surfaces() const { return surfaces_; }
    const std::vector<const ArchiveFileReferenceRecord*>& FileReferences() const { return fileReferences_; }

    // The display flags of the file-reference records, for a warp copy.
    void ApplyWarpFlags(CPlugTree* copy) const;

private:
    StaticSolidTreeSet trees_;
    StaticSolidSurfaceSet surfaces_;
    std::vector<const ArchiveFileReferenceRecord*> fileReferences_;
};

// Whether a display mode of a file-reference record applies to a display kind.
bool DisplayModeApplies(u32 mode, u32 kind);

inline bool LoadStaticSolidArchiveAsset(LoadedStaticSolidAsset& asset, const StaticSolidArchive& archive)
{
    return asset.Load(archive);
}

}  // namespace DodoFormat
