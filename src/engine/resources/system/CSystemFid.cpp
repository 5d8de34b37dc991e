#include "engine/resources/system/CSystemFid.h"

namespace system_fid_detail {

// Constant-initialised, so a loader installed during static set-up is never overwritten.
constinit CSystemFid::NodeLoader InstalledNodeLoader = nullptr;

}  // namespace system_fid_detail

void CSystemFid::SetNodeLoader(NodeLoader loader) { system_fid_detail::InstalledNodeLoader = loader; }

bool CSystemFid::LoadNode(CMwNodRef<CMwNod>& node)
{
    node.Clear();
    return system_fid_detail::InstalledNodeLoader != nullptr && system_fid_detail::InstalledNodeLoader(*this, node);
}
