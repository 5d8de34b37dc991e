#include "format/archive/CSystemArchiveNod.h"

#include "engine/resources/system/CSystemFid.h"
#include "format/assets/ArchiveVertexStreamNode.h"

void CSystemArchiveNod::TransferNode(CMwNod*& node)
{
    DodoFormat::ArchiveVertexStreamNode(*this, node, nodes_);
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
