/*
 * Hands out ids for a solid's trees and settles clashes between them. MakeTreeIdsUnique walks the
 * collision tree once and keeps a map of the ids met so far: a missing or clashing number id is
 * replaced from the counter by GivePlugId, and a repeated name gets a suffix from SuffixedName.
 * Number ids in use must stay below the counter, or it would later give one out twice.
 */
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/solid/CPlugSolid.h"

#include <map>
#include <string>

namespace plug_solid_detail {

// "_" then the suffix as a signed number, padded with spaces to two places.
std::string SuffixedName(std::string_view base, u32 suffix)
{
    // Base "Wheel" gives "Wheel_ 1" for suffix 1 and "Wheel_12" for 12.
    std::string digits = std::to_string(static_cast<s32>(suffix));
    if (digits.size() < 2) {
        digits.insert(0, 2 - digits.size(), ' ');
    }
    std::string name(base);
    name += '_';
    name += digits;
    return name;
}

}  // namespace plug_solid_detail

void CPlugSolid::GivePlugId(CMwId& out)
{
    out.SetNumber(nextGeneratedPlugId_);
    ++nextGeneratedPlugId_;
}

CPlugTree* CPlugSolid::GetPlugFromId(const CMwId& id) const
{
    if (collisionTree_ == nullptr || id.IsInvalid()) {
        return nullptr;
    }
    return collisionTree_->GetPlugFromId(id);
}

void CPlugSolid::MakeTreeIdsUnique()
{
    CPlugTree* root = collisionTree_.get();
    if (root == nullptr) {
        return;
    }
    // With at most one tree counted nothing can clash, so just a missing id is filled in.
    if (root->GetRecursiveTreeCount(0, 1) <= 1) {
        if (root->PlugId().IsInvalid()) {
            CMwId id;
            GivePlugId(id);
            root->InternalSetMwId(id);
        }
        return;
    }
    std::map<CMwId, u32> used;
    u32 cursor = root->GetAllTreeStart();
    while (cursor != InvalidEngineIndex) {
        CPlugTree* tree = root->GetAllTreeNext(cursor);
        // Trees that are not rooted neither receive nor reserve an id. The continue relies on
        // GetAllTreeNext having moved the cursor.
        if (tree == nullptr || tree->GetIsRooted() == 0) {
            continue;
        }
        CMwId id = tree->PlugId();
        if (id.IsInvalid()) {
            GivePlugId(id);
            tree->InternalSetMwId(id);
        } else if (id.HasNumberName()) {
            u32 number = 0;
            if (!id.TryGetNumber(number)) {
                number = 0;
            }
            // With the counter at 4 and ids 2, 2 and 7, the first 2 stays, the second becomes 4,
            // and 7 becomes 5 because it is not below the counter, now 5.
            if (number >= nextGeneratedPlugId_ || used.count(id) != 0) {
                GivePlugId(id);
                tree->InternalSetMwId(id);
            }
        } else {
            const auto found = used.find(id);
            if (found != used.end()) {
                const std::string base(id.Name());
                // The map value is the last suffix used for this name, so a third "Wheel" starts
                // after 1 and becomes "Wheel_ 2".
                u32 suffix = found->second;
                do {
                    ++suffix;
                    // Only ids already met are tested; a later tree that was itself named "Wheel_
                    // 1" is then renamed "Wheel_ 1_ 1".
                    id = CMwId::CreateFromLocalName(plug_solid_detail::SuffixedName(base, suffix));
                } while (used.count(id) != 0);
                found->second = suffix;
                tree->InternalSetMwId(id);
            }
        }
        // Records the id as finally assigned, so later trees are checked against the new one.
        used.emplace(id, 0);
    }
}
