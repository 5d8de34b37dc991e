#pragma once

#include "engine/core/containers/CFastBuffer.h"
#include "engine/core/math/GmIso4.h"

class CPlugTree;
class PlugTreeOptimizationBatch;
struct SPlugTreeOptimGroup;

// The state handed down an optimisation walk: the transform accumulated so
// far and the batch that receives new groups. Each With... returns a copy.
class SPlugTreeOptimTravel {
public:
    explicit SPlugTreeOptimTravel(PlugTreeOptimizationBatch& batch) : batch_(&batch) {}

    SPlugTreeOptimTravel WithTreeLocalIso(const CPlugTree& tree) const;
    SPlugTreeOptimTravel WithOptimizationBatch(PlugTreeOptimizationBatch& batch) const;
    SPlugTreeOptimGroup& CreateGroup(CFastBuffer<SPlugTreeOptimGroup*>& groups) const;

    bool hasIso = false;
    // All zero until a transform is met, not the identity.
    GmIso4 iso;

private:
    PlugTreeOptimizationBatch* batch_;
};
