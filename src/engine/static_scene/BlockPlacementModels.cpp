/*
 * Walks the installation stream once and turns its block and pylon placements into static scene
 * models appended to the caller's collection. Appender::Run reserves room first, then dispatches
 * to the Add methods, which return true when they merely skip something or note a gap and false
 * only to abort the walk. Gaps pass through MarkMissing into a flag and a name, and these reach
 * the collection only after the whole stream has been read. On an early false the models already
 * added stay in the collection.
 */
#include "engine/static_scene/BlockPlacementModels.h"

#include "engine/game/block/CGameCtnBlock.h"
#include "engine/static_scene/ReplaySceneBlockPlacements.h"
#include "engine/static_scene/ReplaySceneCompositeAsset.h"
#include "engine/static_scene/StaticSceneModelCollection.h"

#include <new>
#include <string>
#include <utility>

namespace block_placement_models_detail {

// Tests for null first, because building a std::string from a null pointer is undefined; an id
// without text becomes an empty name.
std::string IdName(const CMwId& id)
{
    const char* text = id.GetString();
    return text != nullptr ? std::string(text) : std::string();
}

// A block put down by either kind of terrain modifier counts as terrain, whatever purpose the
// caller had in mind; other origins keep the fallback.
StaticScenePurpose BlockPurpose(const ReplaySceneBlockPlacement& placement, StaticScenePurpose fallback)
{
    const CGameCtnBlock::PlacementOrigin origin = placement.Block()->Origin();
    return origin == CGameCtnBlock::PlacementOrigin::TerrainModifier ||
                   origin == CGameCtnBlock::PlacementOrigin::AutomaticBaseTerrainModifier
               ? StaticScenePurpose::Terrain
               : fallback;
}

// Component tells apart several models of one block: sub-mobils pass a running index, the other
// callers pass 0. The instance id is filled in only for blocks that have one, so its absence stays
// visible.
StaticSceneProvenance BlockProvenance(const ReplaySceneBlockPlacement& placement, u32 component)
{
    const CGameCtnBlock& block = *placement.Block();
    StaticSceneProvenance provenance;
    provenance.blockName = IdName(block.Identifier().id);
    provenance.collection = IdName(block.Identifier().collection);
    provenance.placementIdentity = placement.InstallationOrdinal();
    if (block.BlockInstanceId().has_value()) {
        provenance.blockInstanceId = block.BlockInstanceId()->Value();
    }
    provenance.variant = block.VariantIndex();
    provenance.componentIndex = component;
    provenance.authored = block.Origin() == CGameCtnBlock::PlacementOrigin::Authored;
    return provenance;
}

// One append, with its running completeness.
class Appender {
public:
    // Starts from the collection's own flag, so a gap found here gives its name only if the
    // collection was complete beforehand.
    Appender(const ReplaySceneBlockPlacements& placements, StaticSceneModelCollection& models)
        : placements_(placements), models_(models), complete_(models.IsComplete())
    {
    }


    bool Run()
    {
        const ReplaySceneModelCounts counts = placements_.ModelCounts();
        // Widening the first term makes the whole sum 64-bit, so the range test below sees the
        // true total: 4294967290 models plus 10 new ones give 4294967300 and are refused, where a
        // 32-bit sum would wrap to 4.
        const u64 reserve = static_cast<u64>(models_.Models().size()) + counts.placedBlocks + counts.blockSubMobils +
                            counts.clipAssemblies + counts.helperAssemblies + counts.checkpointTriggers +
                            counts.pylons + placements_.DedicatedCollisionPlacements().size();
        if (reserve > 0xFFFFFFFFu || !models_.Reserve(static_cast<u32>(reserve))) {
            return false;
        }
        // Stream order decides the order of the models. An entry that is neither a block nor a
        // pylon leaves ok true and is passed over.
        for (const ReplaySceneInstallation& installation : placements_.InstallationStream()) {
            bool ok = true;
            if (const ReplaySceneBlockPlacement* block = installation.BlockPlacement()) {
                ok = AddBlockPlacement(*block);
            } else if (const ReplayScenePylonPlacement* pylon = installation.PylonPlacement()) {
                ok = AddPylonPlacement(*pylon);
            }
            if (!ok) {
                return false;
            }
        }
        // Reported once, after the walk, so one missing model does not keep the later placements
        // out of the collection.
        if (!complete_) {
            models_.MarkIncomplete(missing_);
        }
        return true;
    }

private:
    // The first placement whose model is missing names the gap.
    void MarkMissing(std::string name)
    {
        if (complete_) {
            missing_ = std::move(name);
        }
        complete_ = false;
    }
    void MarkMissing(const ReplaySceneBlockPlacement& placement)
    {
        MarkMissing(IdName(placement.Block()->Identifier().id));
    }

    bool Add(StaticSceneModel model) { return models_.Add(std::move(model)); }

    bool AddBlockPlacement(const ReplaySceneBlockPlacement& placement)
    {
        // A suppressed block adds nothing and is not a gap, so completeness is untouched.
        if (placement.IsSuppressed()) {
            return true;
        }
        // A clip block ends here: it yields at most its one assembly, and the main, trigger,
        // sub-mobil and helper steps below do not run for it.
        if (placement.IsClip()) {
            return AddCompositeModel(ReplaySceneCompositeAsset::ForClip(placement.ClipAssetPlacements()),
                                     placement.WorldIso(), StaticScenePurpose::Clip, BlockProvenance(placement, 0));
        }
        const std::optional<ReplaySceneAssetPlacement> main = placement.MainAssetPlacement();
        const std::optional<ReplaySceneAssetPlacement> dedicated = placement.DedicatedCollisionAssetPlacement();
        if (main || dedicated) {
            // Both optionals are drawn from the main mobil, so a motion-bound block fills both.
            // Dedicated wins, which gives one model instead of two overlapping ones.
            StaticSolidPrototype prototype = dedicated ? dedicated->Prototype() : main->Prototype();
            if (!prototype.IsValid()) {
                MarkMissing(placement);
            } else {
                // The terrain rule applies only to the ordinary main model; a dedicated collision
                // model keeps its own purpose even on a terrain modifier block.
                const StaticScenePurpose purpose = dedicated
                                                       ? StaticScenePurpose::DedicatedInitialCollision
                                                       : BlockPurpose(placement, StaticScenePurpose::PlacedBlock);
                StaticSceneModel model(std::move(prototype), placement.WorldIso(), purpose);
                model.SetProvenance(BlockProvenance(placement, 0));
                bool dropped = false;
                if (dedicated) {
                    const std::optional<CHmsItem::Properties> properties = placement.DedicatedCollisionProperties();
                    if (properties) {
                        model.SetItemProperties(*properties);
                    } else {
                        MarkMissing(placement);
                        dropped = true;
                    }
                }
                // A gap in the main model does not return early: the block's trigger, sub-mobils
                // and helpers are still added below.
                if (!dropped && !Add(std::move(model))) {
                    return false;
                }
            }
        }
        // The short circuit fixes the order trigger, sub-mobils, helper, and stops at the first
        // one that fails.
        return AddCheckpointTriggerModel(placement) && AddSubMobilModels(placement) && AddHelperModel(placement);
    }

    bool AddCheckpointTriggerModel(const ReplaySceneBlockPlacement& placement)
    {
        const std::optional<ReplaySceneAssetPlacement> trigger = placement.CheckpointTriggerAssetPlacement();
        if (!trigger) {
            return true;
        }
        StaticSolidPrototype prototype = trigger->Prototype();
        const std::optional<GmIso4> worldIso = placement.CheckpointTriggerWorldIso();
        // A trigger asset without a usable solid, or without a world position because the main
        // mobil is gone, is a gap and not a failure.
        if (!prototype.IsValid() || !worldIso) {
            MarkMissing(placement);
            return true;
        }
        StaticSceneModel model(std::move(prototype), *worldIso, StaticScenePurpose::CheckpointTrigger);
        model.SetProvenance(BlockProvenance(placement, 0));
        model.SetItemProperties(placement.CheckpointTriggerProperties());
        // The identity and spawn location travel with the trigger model, taken from the values the
        // placement recorded when it was made.
        model.SetCheckpoint(placement.CheckpointIdentity(), placement.BlockSpawnIso());
        return Add(std::move(model));
    }

    bool AddSubMobilModels(const ReplaySceneBlockPlacement& placement)
    {
        // Counts only the sub-mobils whose prototype is valid, so the indices have no holes: with
        // three sub-mobils of which the second is invalid, the models get components 0 and 1.
        u32 component = 0;
        for (const ReplaySceneAssetPlacement& sub : placement.SubMobilAssetPlacements()) {
            StaticSolidPrototype prototype = sub.Prototype();
            if (!prototype.IsValid()) {
                MarkMissing(placement);
                continue;
            }
            StaticSceneModel model(std::move(prototype), placement.WorldIso(),
                                   BlockPurpose(placement, StaticScenePurpose::SubMobil));
            model.SetProvenance(BlockProvenance(placement, component++));
            if (!Add(std::move(model))) {
                return false;
            }
        }
        return true;
    }

    bool AddHelperModel(const ReplaySceneBlockPlacement& placement)
    {
        const std::vector<ReplaySceneAssetPlacement> helpers = placement.HelperAssetPlacements();
        if (helpers.empty()) {
            return true;
        }
        ReplaySceneCompositeAsset composite = ReplaySceneCompositeAsset::ForHelpers(helpers);
        // Must be asked before the composite is moved away below. An incomplete assembly is noted
        // as a gap but still passed on.
        if (!composite.IsComplete()) {
            MarkMissing(placement);
        }
        return AddCompositeModel(std::move(composite), placement.WorldIso(), StaticScenePurpose::Helper,
                                 BlockProvenance(placement, 0));
    }

    bool AddCompositeModel(ReplaySceneCompositeAsset composite, const GmIso4& worldIso, StaticScenePurpose purpose,
                           StaticSceneProvenance provenance)
    {
        // Nothing to assemble is a normal case: no model, no gap, and the walk goes on.
        if (composite.Empty()) {
            return true;
        }
        StaticSolidPrototype prototype = composite.TakePrototype();
        // Unlike an invalid single asset, which is only a gap, a non-empty assembly without a
        // valid solid aborts the whole append.
        if (!prototype.IsValid()) {
            return false;
        }
        StaticSceneModel model(std::move(prototype), worldIso, purpose);
        model.SetProvenance(std::move(provenance));
        return Add(std::move(model));
    }

    // A pylon has no block to take a name or instance id from, so a gap gets a fixed text and the
    // provenance carries only the installation ordinal.
    bool AddPylonPlacement(const ReplayScenePylonPlacement& placement)
    {
        const std::optional<ReplaySceneAssetPlacement> asset = placement.AssetPlacement();
        StaticSolidPrototype prototype = asset ? asset->Prototype() : StaticSolidPrototype{};
        if (!prototype.IsValid()) {
            MarkMissing("a pylon");
            return true;
        }
        StaticSceneModel model(std::move(prototype), placement.WorldIso(), StaticScenePurpose::Pylon);
        StaticSceneProvenance provenance;
        provenance.placementIdentity = placement.InstallationOrdinal();
        model.SetProvenance(std::move(provenance));
        model.SetItemProperties(placement.ItemProperties());
        return Add(std::move(model));
    }

    const ReplaySceneBlockPlacements& placements_;
    StaticSceneModelCollection& models_;
    bool complete_;
    std::string missing_;
};

}  // namespace block_placement_models_detail

bool AppendBlockPlacementModels(const ReplaySceneBlockPlacements& placements, StaticSceneModelCollection& models)
{
    // Strings, vectors and assemblies built during the walk may throw when memory runs out; only
    // that exception is turned into false, others pass through to the caller.
    try {
        return block_placement_models_detail::Appender(placements, models).Run();
    } catch (const std::bad_alloc&) {
        return false;
    }
}
