#include "engine/resources/system/CSystemFid.h"

#include <atomic>

namespace system_fid_detail {

// Installed by threads that enter the library while others may be loading.
constinit std::atomic<CSystemFid::NodeLoader> InstalledNodeLoader = nullptr;

}  // namespace system_fid_detail

void CSystemFid::SetNodeLoader(NodeLoader loader)
{
    system_fid_detail::InstalledNodeLoader.store(loader, std::memory_order_release);
}

bool CSystemFid::LoadNode(CMwNodRef<CMwNod>& node)
{
    node.Clear();
    const NodeLoader loader = system_fid_detail::InstalledNodeLoader.load(std::memory_order_acquire);
    return loader != nullptr && loader(*this, node);
}
