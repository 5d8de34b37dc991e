#pragma once

#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/resources/catalog/BlockInfoAssetHandle.h"

// The piece that closes a block's open side; remembers the file it came from.
class CGameCtnBlockInfoClip : public CGameCtnBlockInfo {
public:
    CGameCtnBlockInfoClip() = default;
    ~CGameCtnBlockInfoClip() override = default;

    CMwNodRef<CGameCtnBlockInfo> Duplicate() const override
    {
        CMwNodRef<CGameCtnBlockInfoClip> copy = MakeMwNod<CGameCtnBlockInfoClip>();
        copy->CopyBlockInfoFrom(*this);
        copy->sourceAsset_ = sourceAsset_;
        return CMwNodRef<CGameCtnBlockInfo>(copy.Get());
    }

    void SetSourceAsset(BlockInfoAssetHandle asset) { sourceAsset_ = asset; }
    // Invalid when the clip was not loaded from a file.
    BlockInfoAssetHandle SourceAsset() const { return sourceAsset_; }

private:
    BlockInfoAssetHandle sourceAsset_{};
};
