/*
 * Builds the engine objects of one archive and later applies stored display flags to a tree copy.
 * Load builds trees, then surfaces, and only then attaches surfaces, visuals and materials,
 * because those steps need both sets. Node solids are attached last.
 */
#include "format/static_solid/asset/LoadedStaticSolidAsset.h"

#include "engine/rendering/tree/CPlugTree.h"
#include "format/static_solid/archive/StaticSolidArchive.h"

#include <new>

namespace DodoFormat {

bool DisplayModeApplies(u32 mode, u32 kind)
{
    switch (mode) {
    case 1:
        return kind == 0;
    case 2:
        return kind == 0 || kind == 1;
    case 3:
        return kind == 1;
    case 4:
        return kind == 1 || kind == 2;
    case 5:
        return kind == 2;
    case 6:
        return true;
    default:
        return false;
    }
}

void LoadedStaticSolidAsset::Reset()
{
    trees_.Reset();
    surfaces_.Reset();
    fileReferences_.clear();
}

bool LoadedStaticSolidAsset::Load(const StaticSolidArchive& archive)
{
    Reset();
    const StaticSolidArchiveObjectPools& pools = archive.Pools();
    if (!trees_.Build(pools)) {
        Reset();
        return false;
    }
    if (pools.Pool<ArchivePool::NodeInstances>().Count() == 0) {
        return true;
    }
    if (!surfaces_.Build(archive)) {
        Reset();
        return false;
    }
    trees_.AttachSurfaces(pools, surfaces_);
    trees_.AttachVisualsAndMaterials(pools, surfaces_);
    const auto& references = pools.Pool<ArchivePool::FileReferences>().Records();
    try {
        fileReferences_.reserve(references.size());
        for (const ArchiveFileReferenceRecord& record : references) {
            // Only the address is kept, so the archive and its record pool must stay in place as
            // long as this list is used.
            fileReferences_.push_back(&record);
        }
    } catch (const std::bad_alloc&) {
        Reset();
        return false;
    }
    trees_.AttachNodeSolids(pools);
    return true;
}

void LoadedStaticSolidAsset::ApplyWarpFlags(CPlugTree* copy) const
{
    if (copy == nullptr) {
        return;
    }
    for (const ArchiveFileReferenceRecord* record : fileReferences_) {
        CPlugTree* tree = copy->GetPlugFromId(record->id);
        if (tree == nullptr) {
            continue;
        }
        const auto& words = record->modeWords;
        const u32 kind = StaticSceneDisplayKind;
        // Word 0 gates the three mode results, while words 2 and 4 pass through on their own. For
        // kind 2 the modes 4, 5 and 6 apply, so a record with default words and collision mode 0
        // yields true, true, false, false, false.
        const bool present = DisplayModeApplies(words[0], kind);
        tree->ApplyDecorationFlags(present && DisplayModeApplies(words[1], kind),
                                   present && DisplayModeApplies(words[3], kind),
                                   present && DisplayModeApplies(record->collisionMode, kind), words[2] != 0,
                                   words[4] != 0);
    }
}

}  // namespace DodoFormat
