#pragma once

#include "engine/core/Types.h"
#include "engine/core/nod/CMwNodRef.h"
#include "format/archive/CClassicArchive.h"

#include <vector>

class CSystemFid;

// The node archive: node references index its node table (entries may be
// null). The kind of node bodies it carries comes from its creator (the asset
// readers carry vertex streams); without one a node transfer fails.
class CSystemArchiveNod : public CClassicArchive {
public:
    using NodeTable = std::vector<CMwNodRef<CMwNod>>;
    using NodeTransfer = void (*)(CSystemArchiveNod& archive, CMwNod*& node, NodeTable& table);

    // The load mode of a fid's node load.
    static constexpr u32 LoadModeNode = 7;

    CSystemArchiveNod() = default;
    CSystemArchiveNod(CClassicBuffer* buffer, bool storing, NodeTransfer transfer)
        : CClassicArchive(buffer, storing), transfer_(transfer)
    {
    }
    CSystemArchiveNod(CSystemFid* fid, u32 loadMode) : fid_(fid), loadMode_(loadMode) {}

    void TransferNode(CMwNod*& node) override;

    NodeTable& Nodes() { return nodes_; }
    const NodeTable& Nodes() const { return nodes_; }

    CSystemFid* Fid() const { return fid_; }
    u32 LoadMode() const { return loadMode_; }

    // Loading whole nodes from a fid is not supported: the node comes back
    // null and the call reports failure.
    bool DoLoadNode(CMwNodRef<CMwNod>& node);

    // Makes fids load their nodes through this archive. Called where the
    // library is entered; any thread may call it any number of times.
    static void InstallFidNodeLoader();

private:
    NodeTable nodes_;
    NodeTransfer transfer_ = nullptr;
    CSystemFid* fid_ = nullptr;
    u32 loadMode_ = 0;
};
