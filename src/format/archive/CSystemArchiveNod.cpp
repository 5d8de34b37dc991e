#include "format/archive/CSystemArchiveNod.h"

#include "engine/resources/system/CSystemFid.h"

namespace system_archive_nod_detail {

bool LoadFidNode(CSystemFid& fid, CMwNodRef<CMwNod>& node)
{
    CSystemArchiveNod archive(&fid, CSystemArchiveNod::LoadModeNode);
    return archive.DoLoadNode(node);
}

// Installed when the node archive is part of the program; a fid loads no
// node either way, so nothing depends on the order of static set-up.
[[maybe_unused]] const bool NodeLoaderInstalled = (CSystemFid::SetNodeLoader(LoadFidNode), true);

}  // namespace system_archive_nod_detail

void CSystemArchiveNod::TransferNode(CMwNod*& node)
{
    if (transfer_ == nullptr) {
        MarkFailed();
        return;
    }
    transfer_(*this, node, nodes_);
}

bool CSystemArchiveNod::DoLoadNode(CMwNodRef<CMwNod>& node)
{
    node.Clear();
    return false;
}
