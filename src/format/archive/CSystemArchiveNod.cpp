#include "format/archive/CSystemArchiveNod.h"

#include "engine/resources/system/CSystemFid.h"

#include <atomic>

namespace system_archive_nod_detail {

std::atomic<CSystemArchiveNod::NodeTransfer> registeredNodeTransfer{nullptr};

}  // namespace system_archive_nod_detail

void CSystemArchiveNod::SetNodeTransfer(NodeTransfer transfer)
{
    system_archive_nod_detail::registeredNodeTransfer.store(transfer);
}

CSystemArchiveNod::NodeTransfer CSystemArchiveNod::GetNodeTransfer()
{
    return system_archive_nod_detail::registeredNodeTransfer.load();
}

void CSystemArchiveNod::TransferNode(CMwNod*& node)
{
    if (!IsOk()) {
        return;
    }
    const NodeTransfer transfer = GetNodeTransfer();
    if (transfer == nullptr) {
        if (!IsStoring()) {
            node = nullptr;
        }
        MarkFailed();
        return;
    }
    transfer(*this, node, nodes_);
}

bool CSystemArchiveNod::DoLoadNode(CMwNodRef<CMwNod>& node)
{
    node.Clear();
    return false;
}

bool CSystemFid::LoadNode(CMwNodRef<CMwNod>& node)
{
    CSystemArchiveNod archive(this, CSystemArchiveNod::LoadModeNode);
    return archive.DoLoadNode(node);
}
