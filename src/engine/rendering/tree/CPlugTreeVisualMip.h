#pragma once

#include "engine/core/Types.h"
#include "engine/rendering/tree/CPlugTree.h"

#include <memory>
#include <optional>
#include <vector>

// A tree node with level-of-detail levels: subtrees kept in ascending far-Z
// order, one of which may be current. Levels are numbered as children after
// the ordinary ones, so every walk over children sees them.
class CPlugTreeVisualMip : public CPlugTree {
public:
    struct MipLevel {
        // Empty only while a copy is being built.
        std::unique_ptr<CPlugTree> tree;
        float farZ = 0.0f;
    };

    CPlugTreeVisualMip();
    ~CPlugTreeVisualMip() override;

    // ---- levels ----
    u32 LevelCount() const { return static_cast<u32>(mipLevels_.size()); }
    CPlugTree* LevelTree(u32 index) const;
    // The largest finite float past the end.
    float LevelFarZ(u32 index) const;
    // Ignored for null and for a tree that already has a parent; otherwise
    // the mip takes the tree.
    void AddLevel(CPlugTree* tree, float farZ);
    void AddOwnedLevel(std::unique_ptr<CPlugTree> tree, float farZ);
    // Ignored when the value would break the strict order.
    void SetLevelFarZ(u32 index, float farZ);
    // Ignored for a bad index, null, the level's own tree or a tree that
    // already has a parent; otherwise the mip takes the tree.
    void SetLevelTree(u32 index, CPlugTree* tree);
    // The given tree is destroyed when it cannot be stored.
    void SetOwnedLevelTree(u32 index, std::unique_ptr<CPlugTree> tree);

    // ---- quality ----
    std::optional<u32> CurrentLevel() const { return currentLevel_; }
    void SetQuality(u32 quality);
    // The first level whose far Z reaches minZ, else the last; returns the
    // current level or InvalidEngineIndex.
    u32 SetQualityFromMinZ(float minZ);

    // ---- overrides ----
    u32 GetChildCount() const override;
    CPlugTree* GetChild(u32 index) const override;
    CPlugTree* GetChildToRenderMip() override;
    void DeleteAllChilds() override;
    void DeleteChildPtr(CPlugTree* child) override;
    void SetChild(CPlugTree* child, u32 index) override;
    std::unique_ptr<CPlugTree> DetachChildPtr(CPlugTree* child) override;
    std::unique_ptr<CPlugTree> DetachChild(u32 index) override;
    void DeleteChild(u32 index) override;
    u32 GetChildIndex(const CPlugTree* child) const override;
    u32 GetRecursiveVertexCount(int requireVisible, int lastVisualMipOnly) const override;
    void CopyFromModel(const CPlugTree* source, int deepCopy) override;
    void DisconnectThisFromModel(int duplicatePolicy, u32 disconnectMask) override;
    bool InternalRecursiveCreate(CloneFactory factory, int includeResolvable,
                                 std::unique_ptr<CPlugTree>& root) const override;
    void GetOptimizedGroups(GroupBuffer& groups, const SPlugTreeOptimCriteria& criteria,
                            const SPlugTreeOptimTravel& travel) override;

    // Level 0 walks the node as a plain tree; other indices add nothing.
    void GetMipOptimizedGroups(u32 mipIndex, GroupBuffer& groups, const SPlugTreeOptimCriteria& criteria,
                               const SPlugTreeOptimTravel& travel);

private:
    void SetDistributionFromFarZs();
    void DestroyAllLevels();

    std::vector<MipLevel> mipLevels_;
    std::optional<u32> currentLevel_;
};
