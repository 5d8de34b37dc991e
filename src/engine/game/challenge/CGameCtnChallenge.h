#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmNat3.h"
#include "engine/core/nod/CMwId.h"
#include "engine/core/nod/CMwNod.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/game/block/CGameCtnBlock.h"
#include "engine/game/challenge/EChallengePlayMode.h"
#include "engine/game/collection/CGameCtnCollection.h"
#include "engine/game/collection/CGameCtnDecoration.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

class CGameCtnZone;

// A map: its blocks, the grid of cells they occupy and the landscape zones.
class CGameCtnChallenge : public CMwNod {
public:
    using BlockSuppression = std::pair<CGameCtnBlock*, CGameCtnBlock*>;

    CGameCtnChallenge();
    ~CGameCtnChallenge() override;

    const GmNat3& MapSize() const { return mapSize_; }
    void SetMapSize(const GmNat3& size) { mapSize_ = size; }

    // Stored and handed to every block held.
    void SetCollectionGrid(float squareSize, float squareHeight);
    float CollectionSquareSize() const { return collectionSquareSize_; }
    float CollectionSquareHeight() const { return collectionSquareHeight_; }

    EChallengePlayMode PlayMode() const { return playMode_; }
    void SetPlayMode(EChallengePlayMode mode) { playMode_ = mode; }

    // Blocks in insertion order, owned by the challenge.
    const std::vector<CMwNodRef<CGameCtnBlock>>& Blocks() const { return blocks_; }
    bool ContainsBlock(const CGameCtnBlock* block) const;
    // Null, and the block dropped, when it or its block info is missing.
    CGameCtnBlock* AddLoadedBlock(CMwNodRef<CGameCtnBlock> block);
    // 1 when the block was listed and is now removed from the list, the grids,
    // the add list and the suppressions (its mobils are queued for removal
    // and the block is retired); else 0.
    u32 RemoveBlock(CGameCtnBlock* block);
    // RemoveBlock for each listed block, in their order: the count removed
    // (blocks not listed and repeats count nothing).
    u32 RemoveBlocks(std::span<CGameCtnBlock* const> blocks);

    // Records once that the suppressor hides the target, and marks the target.
    void RegisterBlockSuppression(CGameCtnBlock* target, CGameCtnBlock* suppressor);
    const std::vector<BlockSuppression>& BlockSuppressions() const { return suppressions_; }

    // Brings a landscape block of an obsolete zone (or a frontier on the
    // ground) to the current zone: 1 when the block changed.
    u32 CheckTerrainBlock(CGameCtnBlock* block);

    void ConfigureReplayConstructionData(bool terrainData, bool pylonData)
    {
        replayTerrainData_ = terrainData;
        replayPylonData_ = pylonData;
    }
    bool ReplayTerrainData() const { return replayTerrainData_; }
    bool ReplayPylonData() const { return replayPylonData_; }

    // Blocks waiting for the scene, in queue order; listed blocks only, once each.
    void AddBlockToAddList(CGameCtnBlock* block);
    const std::vector<CGameCtnBlock*>& AddList() const { return addList_; }
    // Hands the queue over, leaving it empty.
    std::vector<CGameCtnBlock*> TakeAddList();

    // The parts of one pylon column waiting for the scene: a single mobil,
    // or the lower, middle and upper mobils of a triple.
    struct AddedPylon {
        std::array<CGameCtnBlockMobilRef, 3> parts;
        std::array<GmIso4, 3> worldIsos{};
    };
    void AddPylonToAddList(AddedPylon pylon);
    std::vector<AddedPylon> TakePylonAddList();

    // Mobils that must leave the scene: those of removed blocks and of blocks
    // whose mobils were made again.
    const std::vector<CGameCtnBlockMobilRef>& MobilRemoveList() const { return mobilRemoveList_; }
    std::vector<CGameCtnBlockMobilRef> TakeMobilRemoveList();

    // Makes the block's scene mobils from its block info's mobil of its
    // family, variant and selection: a main mobil with copies of the
    // source's linked mobils (the checkpoint trigger among them), and a
    // helper mobil when the block info has helper sources. Mobils the block
    // held before are queued for removal.
    void CreateMobilForBlock(CGameCtnBlock* block);

    // Removed blocks stay alive here while the scene may still point at them.
    const std::vector<CMwNodRef<CGameCtnBlock>>& RetiredBlocks() const { return retiredBlocks_; }
    // Lets go of every retired block for which release answers true.
    template <typename Release>
    void ReleaseRetiredBlocks(Release release)
    {
        std::erase_if(retiredBlocks_, [&](const CMwNodRef<CGameCtnBlock>& block) { return release(block.Get()); });
    }

    // Takes the map size from the decoration and resets the cell, zone and
    // pylon grids. Without a decoration the grids stay empty.
    void FastInitChallengeData(CGameCtnCollection* collection, CGameCtnDecoration* decoration);
    CGameCtnCollection* Collection() const { return collection_.Get(); }
    CGameCtnDecoration* Decoration() const { return decoration_.Get(); }
    u32 DefaultZoneHeight() const { return defaultZoneHeight_; }
    const std::vector<u32>& PylonColumns() const { return pylonColumns_; }

    // Attaches the block's units to the cells they cover; landscape blocks
    // attach once, at the ground of their column. Returns the count attached.
    u32 UpdateFieldUnits(CGameCtnBlock* block);

    // The block of the latest unit attached to the cell, or null.
    CGameCtnBlock* GetBlockFromPlayField(const GmNat3& coord) const;
    // The latest landscape block of the cell's column, or null.
    CGameCtnBlock* GetGroundBlock(const GmNat3& coord) const;
    CGameCtnZone* GetZone(const GmNat3& coord) const;
    CGameCtnZone* GetRealZone(const GmNat3& coord) const;
    // Invalid when no unit of the column carries a terrain modifier.
    CMwId GetColumnModifierId(const GmNat3& coord) const;

    void SetZoneId(const GmNat3& coord, const CMwId& zoneId);
    void SetZoneHeight(const GmNat3& coord, u32 height);
    u32 ZoneHeight(const GmNat3& coord) const;

private:
    struct SFieldCell {
        CGameCtnBlock* block = nullptr;
        u32 unitIndex = 0;
    };
    struct SZoneCell {
        CMwId zoneId;
        CMwId realZoneId;
        u8 height = 0;
        CGameCtnBlock* groundBlock = nullptr;
        CMwId modifierId;
    };

    std::optional<std::size_t> FieldIndex(const GmNat3& coord) const;
    std::optional<std::size_t> ColumnIndex(const GmNat3& coord) const;
    void ForgetBlocks(const std::unordered_set<const CGameCtnBlock*>& blocks);
    void QueueMobilRemoval(CGameCtnBlock& block);

    GmNat3 mapSize_;
    float collectionSquareSize_ = 32.0f;
    float collectionSquareHeight_ = 8.0f;
    EChallengePlayMode playMode_ = EChallengePlayMode::Race;
    std::vector<CMwNodRef<CGameCtnBlock>> blocks_;
    std::vector<BlockSuppression> suppressions_;
    std::vector<CGameCtnBlock*> addList_;
    // What the lists hold, so that membership tests stay constant-time on
    // maps of many blocks.
    struct SuppressionHash {
        std::size_t operator()(const BlockSuppression& pair) const
        {
            return std::hash<const void*>()(pair.first) * 31 + std::hash<const void*>()(pair.second);
        }
    };
    std::unordered_set<const CGameCtnBlock*> heldBlocks_;
    std::unordered_set<const CGameCtnBlock*> queuedBlocks_;
    // Blocks some grid cell was given: only theirs are looked for in the grids.
    std::unordered_set<const CGameCtnBlock*> gridBlocks_;
    std::unordered_set<BlockSuppression, SuppressionHash> suppressionSet_;
    std::vector<AddedPylon> pylonAddList_;
    std::vector<CGameCtnBlockMobilRef> mobilRemoveList_;
    std::vector<CMwNodRef<CGameCtnBlock>> retiredBlocks_;
    bool replayTerrainData_ = false;
    bool replayPylonData_ = false;
    CMwNodRef<CGameCtnCollection> collection_;
    CMwNodRef<CGameCtnDecoration> decoration_;
    u32 defaultZoneHeight_ = 0;
    // The grids cover the map size of the last initialisation.
    GmNat3 gridSize_;
    std::vector<SFieldCell> fieldCells_;
    std::vector<SZoneCell> zoneCells_;
    std::vector<u32> pylonColumns_;
};
