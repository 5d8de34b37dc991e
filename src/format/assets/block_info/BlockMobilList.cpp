/*
 * Remembers the first slot each node index filled, turns later references to an inline scene mobil
 * into links from that slot, and looks the slot up again by index with a linear search.
 */
#include "format/assets/block_info/BlockMobilList.h"

#include <new>

namespace DodoFormat {

bool RegisterMobilPlacement(BlockMobilList& mobils, u32 nodeIndex, const BlockMobilPlacement& placement,
                            bool inlineSceneMobil)
{
    try {
        for (const BlockMobilList::Registration& earlier : mobils.registrations) {
            if (earlier.nodeIndex != nodeIndex) {
                continue;
            }
            // An inline body introduces its node, so it may not follow an earlier registration of
            // the same index.
            if (inlineSceneMobil) {
                return false;
            }
            // If the earlier node was not an inline scene mobil, the repeat succeeds without a
            // link.
            if (earlier.inlineSceneMobil) {
                mobils.links.push_back({earlier.placement, placement});
            }
            return true;
        }
        mobils.registrations.push_back({nodeIndex, placement, inlineSceneMobil});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

std::optional<BlockMobilPlacement> FindMobilPlacement(const BlockMobilList& mobils, u32 nodeIndex)
{
    const BlockMobilList::Registration* found = nullptr;
    // The scan continues past a match, since only a unique index may give a placement.
    for (const BlockMobilList::Registration& registration : mobils.registrations) {
        if (registration.nodeIndex == nodeIndex) {
            if (found != nullptr) {
                return std::nullopt;
            }
            found = &registration;
        }
    }
    if (found == nullptr || !found->inlineSceneMobil) {
        return std::nullopt;
    }
    return found->placement;
}

}  // namespace DodoFormat
