/*
 * Builds the static scene models of a map from one pack, or from two when the decoration lives in
 * another. BuildStaticScene lists the wanted models, queues their names, reads the matching
 * archive nodes and turns them into scene models. CollectStaticSceneModels runs it once per pack
 * involved and joins the results. OpenReplayAssetRepository makes the repository that these calls
 * work on, with its pack already opened.
 */
#include "engine/static_scene/ReplaySceneBlockPlacements.h"
#include "engine/static_scene/StaticSceneModelCollection.h"
#include "format/asset_repository/EnvironmentDecorationModels.h"
#include "format/asset_repository/InstalledPackAssetRepository.h"
#include "format/assets/material/InstalledMaterialArchive.h"
#include "format/static_solid/archive/StaticSolidArchive.h"
#include "format/static_solid/archive/StaticSolidModelList.h"
#include "format/static_solid/loading/PackEntryCandidates.h"
#include "format/static_solid/loading/StaticSolidArchiveLoading.h"
#include "format/static_solid/loading/StaticSolidNameQueues.h"
#include "format/static_solid/loading/StaticSolidPendingNames.h"
#include "format/static_solid/scene_building/StaticSceneBuilding.h"

#include <new>
#include <utility>

// The static scene of a map: the repository reads the archive nodes the map
// needs out of its pack and builds the models from them.

namespace DodoFormat {

bool InstalledPackAssetRepository::BuildStaticScene(const ReplaySceneBlockPlacements& placements, bool withDecoration,
                                                    StaticSceneModelCollection& collection)
{
    collection.Clear();
    const CPlugFilePack* pack = LoadedPack();
    if (pack == nullptr) {
        return false;
    }
    try {
        StaticSolidModelList models;
        // Has to run while models is still empty, because the decoration records start the list. A
        // decoration that cannot be made fails the whole scene.
        if (withDecoration && !AppendEnvironmentDecorationModels(*this, models)) {
            return false;
        }
        StaticSolidArchive archive;
        archive.Reset();
        archive.SetPack(pack);
        archive.SetRepository(this);
        archive.SetKeyTable(&solidKeys_);
        archive.SetMaterialRepository(MaterialArchive());
        PackEntryCandidateList candidates;
        // A pack without any solid leaves the archive empty.
        static_cast<void>(ListPackEntryCandidates(*pack, candidates));
        StaticSolidPendingNames names;
        u32 missing = 0;
        // Each step feeds the next: the queued names drive the node reading, and the models are
        // built from the nodes then held by archive. The chain stops at the first step that fails.
        return QueueMapSceneNames(&placements, &models, &solidKeys_, names) &&
               ReadStaticSolidArchiveNodes(&names, &candidates, &archive, &models, &missing) &&
               BuildStaticSceneModels(archive, models, placements, collection);
    } catch (const std::bad_alloc&) {
        collection.Clear();
        return false;
    }
}

bool InstalledPackAssetRepository::CollectStaticSceneModels(ReplayAssetRepository* decorationAssets,
                                                            const CGameCtnReplayMapInput&,
                                                            const ReplaySceneBlockPlacements& placements,
                                                            StaticSceneModelCollection& collection)
{
    auto* decoration = dynamic_cast<InstalledPackAssetRepository*>(decorationAssets);
    // Null, a repository of another class and this repository itself all count as the one-pack
    // case.
    if (decoration == nullptr || decoration == this) {
        return BuildStaticScene(placements, true, collection);
    }
    // Another pack holds the decoration: its models come first, then this
    // pack's placed blocks.
    StaticSceneModelCollection blocks;
    // With empty placements the other pack contributes its decoration alone.
    const ReplaySceneBlockPlacements noPlacements;
    if (!decoration->BuildStaticScene(noPlacements, true, collection) ||
        !BuildStaticScene(placements, false, blocks)) {
        collection.Clear();
        return false;
    }
    // Taken before the merge, while each collection still speaks only for its own models. If both
    // are incomplete, the decoration's missing model is the one reported.
    const bool complete = collection.IsComplete() && blocks.IsComplete();
    const std::string missing = !collection.IsComplete() ? collection.MissingModel() : blocks.MissingModel();
    std::vector<StaticSceneModel> moved = blocks.TakeModels();
    // Reserve is given the joined total, not the increase: 3 decoration models and 5 block models
    // ask for 8.
    if (!collection.Reserve(static_cast<u32>(collection.Models().size() + moved.size()))) {
        collection.Clear();
        return false;
    }
    for (StaticSceneModel& model : moved) {
        if (!collection.Add(std::move(model))) {
            collection.Clear();
            return false;
        }
    }
    // An incomplete scene still returns true; callers learn of the gap from the collection's mark.
    if (!complete) {
        collection.MarkIncomplete(missing);
    }
    return true;
}

std::unique_ptr<ReplayAssetRepository> OpenReplayAssetRepository(const void* data, std::size_t size,
                                                                 const InstalledPackKeyCatalog& keyCatalog,
                                                                 const char* packName)
{
    if (data == nullptr || packName == nullptr) {
        return nullptr;
    }
    try {
        auto repository = std::make_unique<InstalledPackAssetRepository>(data, size, keyCatalog, packName);
        // Forces the pack open now, so a pack that does not open gives null here instead of
        // failing at the first query.
        if (repository->LoadedPack() == nullptr) {
            return nullptr;
        }
        return repository;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace DodoFormat
