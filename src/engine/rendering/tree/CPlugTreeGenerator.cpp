/*
 * Gives a node copies of another node's generated children without running a generator. The
 * destination's rooted children stay, and it ends with no volatile ones if the source has none.
 */
#include "engine/rendering/tree/CPlugTreeGenerator.h"

#include "engine/rendering/tree/CPlugTree.h"

#include <memory>
#include <vector>

void CPlugTreeGenerator::CopyGeneratedTree(const CPlugTree* source, CPlugTree* destination)
{
    if (source == nullptr || destination == nullptr) {
        return;
    }
    destination->DeleteAllVolatileChilds();
    // Collected first: copying may not change the source, but the walk must
    // not depend on it.
    std::vector<const CPlugTree*> generated;
    for (u32 i = 0; i < source->GetChildCount(); ++i) {
        const CPlugTree* child = source->GetChild(i);
        if (child != nullptr && child->IsVolatileChild()) {
            generated.push_back(child);
        }
    }
    for (const CPlugTree* child : generated) {
        std::unique_ptr<CPlugTree> copy = child->DuplicateRecursive();
        if (copy == nullptr) {
            continue;
        }
        // Set before attaching, so the copy already counts as volatile when the destination's
        // solid is told of it.
        copy->SetIsRooted(0);
        destination->AddOwnedChild(std::move(copy));
    }
}
