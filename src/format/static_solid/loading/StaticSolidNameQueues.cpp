/*
 * Fills a StaticSolidPendingNames list with the files a load has to read, drawn from placed
 * mobils, model records, decoration names, pack candidates and file-reference records. The
 * functions stop at the first failure and leave the names queued so far in the list, so false does
 * not mean the list is unchanged. A name that is already listed keeps its first entry, so the
 * order of the calls decides whether a name queued both ways counts as expected.
 */
#include "format/static_solid/loading/StaticSolidNameQueues.h"

#include "engine/game/block/CGameCtnBlock.h"
#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/static_scene/ReplaySceneBlockPlacements.h"
#include "format/archive/ids/GameIds.h"
#include "format/archive/ids/PlugIds.h"
#include "format/archive/ids/SceneIds.h"
#include "format/static_solid/archive/StaticSolidArchive.h"
#include "format/static_solid/archive/StaticSolidModelList.h"
#include "format/static_solid/loading/StaticSolidAssetKeyTable.h"
#include "format/static_solid/loading/StaticSolidPendingNames.h"

namespace DodoFormat {

namespace static_solid_name_queues_detail {

// The class is compared before the name is added, so a name without a candidate, or with one of
// another class, fails without touching the list.
bool QueueCandidateOfClass(const PackEntryCandidateList& candidates, const std::string& name, u32 classId,
                           StaticSolidPendingNames& names)
{
    const PackEntryCandidate* candidate = FindPackEntryCandidate(candidates, name);
    return candidate != nullptr && candidate->classId == classId && names.AddExpected(name);
}

}  // namespace static_solid_name_queues_detail

bool QueueOptionalSceneNames(const PackEntryCandidateList& candidates, StaticSolidPendingNames& names)
{
    for (const PackEntryCandidate& candidate : candidates) {
        if (candidate.classId == PlugIds::OptionalScene::ClassId && !names.AddOptional(candidate.path)) {
            return false;
        }
    }
    return true;
}

bool QueueModelListNames(const StaticSolidModelList& models, StaticSolidPendingNames& names)
{
    for (const StaticSolidModelRecord& record : models.Records()) {
        if (!names.AddExpected(record.path)) {
            return false;
        }
    }
    return true;
}

bool QueuePlacementNames(const ReplaySceneBlockPlacements& placements, const StaticSolidAssetKeyTable& keys,
                         StaticSolidPendingNames& names)
{
    // A missing mobil counts as success, because a block need not have every kind. A key that
    // gives an empty name adds nothing either, since Add accepts empty names.
    const auto add = [&](const CSceneMobil* mobil, bool expected) {
        return mobil == nullptr || names.Add(keys.ThirdName(mobil->StaticSolidAsset()), expected);
    };
    for (const ReplaySceneBlockPlacement& placement : placements.CollisionPlacements()) {
        const CGameCtnBlock& block = *placement.Block();
        const CGameCtnBlockInfo* info = block.BlockInfoRef();
        // The main mobil goes first, so a helper or trigger of the same block that names the same
        // solid leaves it expected. Only the family helper of the size this block uses is queued.
        if (!add(block.MainMobil(), true) ||
            (info != nullptr && !add(info->FamilyHelperMobilSource(block.UsesGroundMobilSize()), false)) ||
            (info != nullptr && !add(info->CommonHelperMobilSource(), false)) || !add(block.TriggerMobil(), false)) {
            return false;
        }
        for (const CGameCtnBlockMobilRef& clip : block.ClipSourceMobils()) {
            if (!add(clip.Get(), false)) {
                return false;
            }
        }
    }
    for (const ReplayScenePylonPlacement& pylon : placements.PylonPlacements()) {
        if (!add(pylon.Mobil(), true)) {
            return false;
        }
    }
    return true;
}

bool QueueMapSceneNames(const ReplaySceneBlockPlacements* placements, const StaticSolidModelList* models,
                        const StaticSolidAssetKeyTable* keys, StaticSolidPendingNames& names)
{
    // The model list is tested only after the placements are queued, so a null one returns false
    // with the placements' names already in the list.
    if (placements == nullptr || keys == nullptr || !QueuePlacementNames(*placements, *keys, names)) {
        return false;
    }
    return models != nullptr && QueueModelListNames(*models, names);
}

bool QueueDecorationNames(const StaticSolidDecorationNames& decoration, const PackEntryCandidateList& candidates,
                          StaticSolidPendingNames& names)
{
    using namespace static_solid_name_queues_detail;
    // An absent flag with a size name, or a cleared flag with an empty one, is refused before
    // anything is queued.
    if (decoration.sizeNameAbsent != decoration.sizeName.empty()) {
        return false;
    }
    if (!QueueCandidateOfClass(candidates, decoration.decorationName, GameIds::Decoration::ClassId, names)) {
        return false;
    }
    if (!decoration.sizeNameAbsent
        && !QueueCandidateOfClass(candidates, decoration.sizeName, GameIds::DecorationSize::ClassId, names)) {
        return false;
    }
    return QueueCandidateOfClass(candidates, decoration.sceneName, SceneIds::BaseScene::ClassId, names);
}

bool QueueDecorationSceneNames(const PackEntryCandidateList* candidates, const StaticSolidDecorationNames* decoration,
                               StaticSolidPendingNames& names)
{
    // The optional scenes are reached only once the decoration's own files have all been queued.
    return candidates != nullptr && decoration != nullptr && QueueDecorationNames(*decoration, *candidates, names)
        && QueueOptionalSceneNames(*candidates, names);
}

bool QueueFileReferences(const StaticSolidArchive& archive, StaticSolidPendingNames* names, u32 first)
{
    if (names == nullptr) {
        return false;
    }
    const auto& records = archive.Pools().Pool<ArchivePool::FileReferences>().Records();
    // A caller can pass an earlier record count to look only at newer records: with 5 records and
    // first 3, records 3 and 4 are examined. A first at or past the end queues nothing and
    // succeeds.
    for (std::size_t i = first; i < records.size(); ++i) {
        const std::string& name = records[i].name;
        if (!name.empty() && !archive.ContainsNode(name) && !names->AddExpected(name)) {
            return false;
        }
    }
    return true;
}

}  // namespace DodoFormat
