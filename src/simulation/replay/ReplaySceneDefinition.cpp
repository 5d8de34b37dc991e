/*
 * Stores a scene's resolved blocks, skipped placements and zone tables and answers look-ups on
 * them. Add and SkipAuthoredBlock keep each vector in step with its hash index and undo the index
 * entry when memory runs out. The zone lists pass one shared check and are replaced whole or not
 * at all. The placement index holds positions in blocks_, so code that gets the vector from
 * MutableBlocks() must not reorder or remove blocks.
 */
#include "simulation/replay/ReplaySceneDefinition.h"

#include <algorithm>
#include <new>

namespace replay_scene_definition_detail {

// Stops at the first match, which is also the only one, because the stored lists have unique
// identifiers. The pointer refers into the vector and ends with the list's next replacement.
template <typename Record>
const Record* FindZone(const std::vector<Record>& records, std::string_view zoneIdentifier)
{
    for (const Record& record : records) {
        if (record.ZoneIdentifier() == zoneIdentifier) {
            return &record;
        }
    }
    return nullptr;
}

// Every entry complete; identifiers unique, and with `uniqueSources` also
// assets and block infos.
template <typename Record>
bool AcceptableZoneRecords(const std::vector<Record>& records, bool uniqueSources)
{
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Record& record = records[i];
        if (record.ZoneIdentifier().empty() || !record.Asset().IsValid() || record.BlockInfo() == nullptr) {
            return false;
        }
        // Comparing with earlier records only tests each pair once: for three records the pairs
        // are (1,0), (2,0) and (2,1).
        for (std::size_t j = 0; j < i; ++j) {
            const Record& earlier = records[j];
            if (earlier.ZoneIdentifier() == record.ZoneIdentifier() ||
                (uniqueSources && (earlier.Asset() == record.Asset() || earlier.BlockInfo() == record.BlockInfo()))) {
                return false;
            }
        }
    }
    return true;
}

// Replaces the stored list only when the new one is acceptable.
template <typename Record>
bool StoreZoneRecords(std::vector<Record>& stored, std::vector<Record> records, bool uniqueSources)
{
    // The check runs on the incoming list before anything is moved, so a refused list leaves the
    // stored one as it was.
    if (!AcceptableZoneRecords(records, uniqueSources)) {
        return false;
    }
    stored = std::move(records);
    return true;
}

}  // namespace replay_scene_definition_detail

// Resets the block and skip vectors together with their indexes, since a leftover index entry
// would point at a position that no longer exists.
void ReplaySceneDefinition::Clear()
{
    blocks_.clear();
    skippedAuthoredBlocks_.clear();
    authoredIndexByPlacement_.clear();
    skippedPlacements_.clear();
    constructionZones_.clear();
    zoneClips_.clear();
    zonePylons_.clear();
    collection_.reset();
    decorationSize_.reset();
    defaultPylonAsset_ = {};
    defaultPylonBlockInfo_.MwSetNod(nullptr);
}

bool ReplaySceneDefinition::Reserve(u32 blockCount)
{
    try {
        blocks_.reserve(blockCount);
        skippedAuthoredBlocks_.reserve(blockCount);
    } catch (const std::exception&) {
        Clear();
        return false;
    }
    return true;
}

bool ReplaySceneDefinition::Add(ReplaySceneBlockDefinition block)
{
    // A copy is taken because the block is moved from below, while the handler still needs the id.
    const std::optional<CGameCtnReplayBlockPlacementId> placement = block.PlacementId();
    try {
        if (placement) {
            // The size before the push is the position the block will get: with two blocks stored,
            // the third is recorded as 2. emplace does not overwrite, so a repeated ordinal keeps
            // pointing at its first block.
            authoredIndexByPlacement_.emplace(placement->Ordinal(), static_cast<u32>(blocks_.size()));
        }
        blocks_.push_back(std::move(block));
    } catch (const std::bad_alloc&) {
        if (placement) {
            const auto found = authoredIndexByPlacement_.find(placement->Ordinal());
            // A failed push_back leaves the size unchanged, so an entry equal to it was made by
            // this call. An entry with a smaller index belongs to an earlier block and must stay.
            if (found != authoredIndexByPlacement_.end() && found->second == blocks_.size()) {
                authoredIndexByPlacement_.erase(found);
            }
        }
        return false;
    }
    return true;
}

bool ReplaySceneDefinition::SkipAuthoredBlock(CGameCtnReplayBlockPlacementId id)
{
    if (FindAuthoredBlock(id) != nullptr || IsAuthoredBlockSkipped(id)) {
        return false;
    }
    try {
        skippedPlacements_.insert(id.Ordinal());
        skippedAuthoredBlocks_.push_back(id);
    } catch (const std::bad_alloc&) {
        // Erasing is right whichever of the two insertions failed: the id was not in the set
        // before, and erasing an absent key does nothing.
        skippedPlacements_.erase(id.Ordinal());
        return false;
    }
    return true;
}

bool ReplaySceneDefinition::SetConstructionZones(std::vector<ReplaySceneConstructionZoneDefinition> zones)
{
    // Unique block infos let ConstructionZoneIdentifier map a block info back to exactly one zone.
    return replay_scene_definition_detail::StoreZoneRecords(constructionZones_, std::move(zones), true);
}

bool ReplaySceneDefinition::SetZoneClips(std::vector<ReplaySceneZoneClipDefinition> clips)
{
    return replay_scene_definition_detail::StoreZoneRecords(zoneClips_, std::move(clips), false);
}

bool ReplaySceneDefinition::SetZonePylons(std::vector<ReplaySceneZonePylonDefinition> pylons)
{
    return replay_scene_definition_detail::StoreZoneRecords(zonePylons_, std::move(pylons), false);
}

void ReplaySceneDefinition::SetDefaultPylon(BlockInfoAssetHandle asset, CGameCtnBlockInfoPylon* pylon)
{
    defaultPylonAsset_ = asset;
    defaultPylonBlockInfo_.MwSetNod(pylon);
}

const ReplaySceneBlockDefinition* ReplaySceneDefinition::BlockAt(u32 index) const
{
    // An index past the end gives null. The pointer is valid only until blocks_ reallocates, which
    // a later Add can cause.
    return index < blocks_.size() ? &blocks_[index] : nullptr;
}

ReplaySceneBlockDefinition* ReplaySceneDefinition::MutableBlockAt(u32 index)
{
    return index < blocks_.size() ? &blocks_[index] : nullptr;
}

const ReplaySceneBlockDefinition* ReplaySceneDefinition::FindAuthoredBlock(CGameCtnReplayBlockPlacementId id) const
{
    const auto found = authoredIndexByPlacement_.find(id.Ordinal());
    return found != authoredIndexByPlacement_.end() ? &blocks_[found->second] : nullptr;
}

bool ReplaySceneDefinition::IsAuthoredBlockSkipped(CGameCtnReplayBlockPlacementId id) const
{
    return skippedPlacements_.contains(id.Ordinal());
}

const ReplaySceneBlockDefinition* ReplaySceneDefinition::AutomaticBaseBlock() const
{
    // The base has no placement id and so no index entry, which leaves a scan over the blocks.
    for (const ReplaySceneBlockDefinition& block : blocks_) {
        if (block.IsAutomaticBase()) {
            return &block;
        }
    }
    return nullptr;
}

CGameCtnBlockInfo* ReplaySceneDefinition::ConstructionZoneBlockInfo(std::string_view zoneIdentifier) const
{
    const auto* zone = replay_scene_definition_detail::FindZone(constructionZones_, zoneIdentifier);
    return zone != nullptr ? zone->BlockInfo() : nullptr;
}

BlockInfoAssetHandle ReplaySceneDefinition::ConstructionZoneAsset(std::string_view zoneIdentifier) const
{
    const auto* zone = replay_scene_definition_detail::FindZone(constructionZones_, zoneIdentifier);
    return zone != nullptr ? zone->Asset() : BlockInfoAssetHandle{};
}

const char* ReplaySceneDefinition::ConstructionZoneIdentifier(const CGameCtnBlockInfo* blockInfo) const
{
    if (blockInfo == nullptr) {
        return nullptr;
    }
    for (const ReplaySceneConstructionZoneDefinition& zone : constructionZones_) {
        // Compares addresses, not contents: another block info with the same data does not match.
        // The returned text belongs to the stored zone and lives as long as that record.
        if (zone.BlockInfo() == blockInfo) {
            return zone.ZoneIdentifier().c_str();
        }
    }
    return nullptr;
}

CGameCtnBlockInfoClip* ReplaySceneDefinition::ZoneClipBlockInfo(std::string_view zoneIdentifier) const
{
    const auto* clip = replay_scene_definition_detail::FindZone(zoneClips_, zoneIdentifier);
    return clip != nullptr ? clip->BlockInfo() : nullptr;
}

CGameCtnBlockInfoPylon* ReplaySceneDefinition::ZonePylonBlockInfo(std::string_view zoneIdentifier) const
{
    const auto* pylon = replay_scene_definition_detail::FindZone(zonePylons_, zoneIdentifier);
    return pylon != nullptr ? pylon->BlockInfo() : nullptr;
}

BlockInfoAssetHandle ReplaySceneDefinition::ZonePylonAsset(std::string_view zoneIdentifier) const
{
    const auto* pylon = replay_scene_definition_detail::FindZone(zonePylons_, zoneIdentifier);
    return pylon != nullptr ? pylon->Asset() : BlockInfoAssetHandle{};
}

CGameCtnBlockInfoClip* ReplaySceneDefinition::DefaultClipBlockInfo() const
{
    if (!collection_ || !collection_->water || !collection_->defaultBaseIdentifier) {
        return nullptr;
    }
    // Goes from base block to water zone to clip. If the default base is "B" and the zones are
    // ("Z1", built by "A") and ("Z2", built by "B"), the clip stored for "Z2" is returned, or null
    // if it has none. Later zones built by "B" are not tried.
    for (const CatalogWaterZoneDefinition& zone : collection_->water->zones) {
        if (zone.blockInfoIdentifier == *collection_->defaultBaseIdentifier) {
            return ZoneClipBlockInfo(zone.identifier);
        }
    }
    return nullptr;
}

std::optional<std::string> ReplaySceneDefinition::DefaultBaseIdentifier() const
{
    return collection_ ? collection_->defaultBaseIdentifier : std::nullopt;
}

std::optional<std::string> ReplaySceneDefinition::DefaultPylonIdentifier() const
{
    return collection_ ? collection_->defaultPylonIdentifier : std::nullopt;
}

CatalogConstructionZoneKind ReplaySceneDefinition::DefaultZoneKind() const
{
    // Without a collection the kind is None, which makes AppendAutomaticBase return false.
    return collection_ ? collection_->defaultZoneKind : CatalogConstructionZoneKind::None;
}
