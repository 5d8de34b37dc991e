/*
 * Hands node transfers to the function given at construction, marking the archive failed when
 * there is none. The loader registered with fids builds a load-mode archive for each request,
 * which clears the node and answers false.
 */
#include "format/archive/CSystemArchiveNod.h"

#include "engine/resources/system/CSystemFid.h"

namespace system_archive_nod_detail {

bool LoadFidNode(CSystemFid& fid, CMwNodRef<CMwNod>& node)
{
    CSystemArchiveNod archive(&fid, CSystemArchiveNod::LoadModeNode);
    return archive.DoLoadNode(node);
}

}  // namespace system_archive_nod_detail

void CSystemArchiveNod::InstallFidNodeLoader()
{
    CSystemFid::SetNodeLoader(system_archive_nod_detail::LoadFidNode);
}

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
