#pragma once

#include "engine/core/containers/CFastBuffer.h"
#include "engine/core/nod/CMwNod.h"

class CPlugTree;
struct SPlugTreeOptimCriteria;
struct SPlugTreeOptimGroup;
class SPlugTreeOptimTravel;

// Fills a tree node with volatile children made from its rooted ones.
class CPlugTreeGenerator : public CMwNod {
public:
    CPlugTreeGenerator() = default;
    ~CPlugTreeGenerator() override = default;

    virtual void GenerateTree(CPlugTree* tree) = 0;
    virtual void CleanTree(CPlugTree* tree) = 0;
    // Replaces the destination's volatile children by copies of the source's.
    virtual void CopyGeneratedTree(const CPlugTree* source, CPlugTree* destination);
    virtual void GetOptimizedGroups(CFastBuffer<SPlugTreeOptimGroup*>& groups, const SPlugTreeOptimCriteria& criteria,
                                    const SPlugTreeOptimTravel& travel, CPlugTree* tree) = 0;
};
