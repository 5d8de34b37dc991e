#pragma once

#include "engine/core/Types.h"
#include "engine/core/nod/CMwNodRef.h"
#include "format/archive/CClassicArchive.h"

#include <vector>

class CSystemFid;

// The node archive: node references index its node table (entries may be
// null). Node bodies are transferred by the node transfer that the render
// data registers (see SetNodeTransfer); until one is registered every node
// transfer fails the archive instead of silently reading nothing.
class CSystemArchiveNod : public CClassicArchive {
public:
    using NodeTable = std::vector<CMwNodRef<CMwNod>>;
    using NodeTransfer = void (*)(CSystemArchiveNod& archive, CMwNod*& node, NodeTable& nodeTable);

    // The load mode of a fid's node load.
    static constexpr u32 LoadModeNode = 7;

    CSystemArchiveNod() = default;
    CSystemArchiveNod(CClassicBuffer* buffer, bool storing) : CClassicArchive(buffer, storing) {}
    CSystemArchiveNod(CSystemFid* fid, u32 loadMode) : fid_(fid), loadMode_(loadMode) {}

    // Process-wide; null removes it.
    static void SetNodeTransfer(NodeTransfer transfer);
    static NodeTransfer GetNodeTransfer();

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
