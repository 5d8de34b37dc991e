#pragma once

#include "engine/core/nod/CMwNodRef.h"
#include "engine/resources/system/AssetAudience.h"
#include "engine/resources/system/CSystemFidParameters.h"

// A file identifier: names one loadable file and carries the fid parameters
// that its loads are made under.
class CSystemFid : public CMwNod {
public:
    CSystemFid() = default;
    explicit CSystemFid(EAssetType assetType) : assetType_(assetType) {}
    ~CSystemFid() override = default;

    const CSystemFidParameters& Parameters() const { return parameters_; }
    CSystemFidParameters& Parameters() { return parameters_; }

    // The fid to load in place of this one, or this fid when it has none.
    CSystemFid* ParametrizedGetLoadableFid() { return loadableFid_ ? loadableFid_.Get() : this; }
    const CSystemFid* ParametrizedGetLoadableFid() const { return loadableFid_ ? loadableFid_.Get() : this; }
    void SetLoadableFid(CSystemFid* fid) { loadableFid_.MwSetNod(fid == this ? nullptr : fid); }

    // Decides which fid parameters apply to loads of this file.
    EAssetType AssetType() const { return assetType_; }
    void SetAssetType(EAssetType assetType) { assetType_ = assetType; }

    // Loads the file's node with the installed loader (the archive layer's
    // node archive, whose node loading is an empty stub); without a loader,
    // and in every case today, the node is null and the result false.
    bool LoadNode(CMwNodRef<CMwNod>& node);

    using NodeLoader = bool (*)(CSystemFid& fid, CMwNodRef<CMwNod>& node);
    // Installed by the archive layer, which this layer cannot name.
    static void SetNodeLoader(NodeLoader loader);

private:
    CSystemFidParameters parameters_;
    CMwNodRef<CSystemFid> loadableFid_;
    EAssetType assetType_ = EAssetType::Other;
};
