#pragma once

#include "engine/rendering/tree/CPlugTreeGenerator.h"

#include <memory>
#include <vector>

// Generates one volatile child holding a copy of the node's rooted children.
class CPlugTreeGenSolid : public CPlugTreeGenerator {
public:
    CPlugTreeGenSolid() = default;
    ~CPlugTreeGenSolid() override = default;

    void GenerateTree(CPlugTree* tree) override;
    void CleanTree(CPlugTree* tree) override;
    void GetOptimizedGroups(CFastBuffer<SPlugTreeOptimGroup*>& groups, const SPlugTreeOptimCriteria& criteria,
                            const SPlugTreeOptimTravel& travel, CPlugTree* tree) override;

protected:
    // Copies of the trees; one copy is returned as it is, several under a
    // new node. Null when nothing could be copied.
    std::unique_ptr<CPlugTree> MergeSolidInTree(const std::vector<const CPlugTree*>& trees) const;
};
