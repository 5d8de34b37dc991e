#pragma once

#include "engine/core/Types.h"
#include "engine/core/nod/CMwNodRef.h"
#include "format/archive/CClassicArchive.h"

#include <vector>

class CSystemFid;

// The node archive: node references index its node table (entries may be
// null). The only node bodies it carries are vertex streams.
class CSystemArchiveNod : public CClassicArchive {
public:
    using NodeTable = std::vector<CMwNodRef<CMwNod>>;

    // The load mode of a fid's node load.
    static constexpr u32 LoadModeNode = 7;

    CSystemArchiveNod() = default;
    CSystemArchiveNod(CClassicBuffer* buffer, bool storing) : CClassicArchive(buffer, storing) {}
    CSystemArchiveNod(CSystemFid* fid, u32 loadMode) : fid_(fid), loadMode_(loadMode) {}

    void TransferNode(CMwNod*& node) override;

    NodeTable& Nodes() { return nodes_; }
    const NodeTable& Nodes() const { return nodes_; }

    CSystemFid* Fid() const { return fid_; }
    u32 LoadMode() const { return loadMode_; }

    // Loading whole nodes from a fid is not supported: the node comes back
    // null and the call reports failure.
    bool DoLoadNode(CMwNodRef<CMwNod>& node);

private:
    NodeTable nodes_;
    CSystemFid* fid_ = nullptr;
    u32 loadMode_ = 0;
};
