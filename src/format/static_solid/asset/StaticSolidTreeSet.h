#pragma once

#include "engine/core/Types.h"
#include "format/static_solid/archive/StaticSolidNodeKey.h"

#include <memory>
#include <optional>
#include <vector>

class CPlugTree;

namespace DodoFormat {

class StaticSolidArchiveObjectPools;
class StaticSolidSurfaceSet;
struct ArchivePhysicalParametersRecord;
struct ArchiveTreeStateRecord;

// The plug trees of a loaded static-solid archive, one per tree node, linked
// into their hierarchies, and for every archive node that holds a solid its
// root tree and mass-property record. The set owns the trees that have no
// parent; parents own their children.
class StaticSolidTreeSet {
public:
    StaticSolidTreeSet();
    ~StaticSolidTreeSet();
    StaticSolidTreeSet(const StaticSolidTreeSet&) = delete;
    StaticSolidTreeSet& operator=(const StaticSolidTreeSet&) = delete;

    void Reset();
    // Creates the trees, links them (each child to its first parent, in link
    // order) and applies their states; false only when memory runs out.
    bool Build(const StaticSolidArchiveObjectPools& pools);
    // Run after the surface set is built.
    void AttachSurfaces(const StaticSolidArchiveObjectPools& pools, const StaticSolidSurfaceSet& surfaces);
    void AttachVisualsAndMaterials(const StaticSolidArchiveObjectPools& pools, const StaticSolidSurfaceSet& surfaces);
    // Run last: records each solid's root tree and refreshes its box.
    void AttachNodeSolids(const StaticSolidArchiveObjectPools& pools);

    u32 TreeCount() const { return treeCount_; }
    bool HasTrees() const { return treeCount_ != 0; }
    bool HasNodeSolids() const { return !nodeSolids_.empty(); }
    CPlugTree* Tree(u32 index) const;
    CPlugTree* TreeByKey(const StaticSolidNodeKey& key) const;
    CPlugTree* TreeOfArchiveNode(u32 archiveNodeIndex) const;
    // With a variant, the tree of key (archive node, variant).
    CPlugTree* TreeOfArchiveNodeVariant(u32 archiveNodeIndex, std::optional<u32> variant) const;
    const ArchivePhysicalParametersRecord* SolidRecordOfArchiveNode(u32 archiveNodeIndex) const;

private:
    struct TreeEntry {
        std::unique_ptr<CPlugTree> owned;
        CPlugTree* tree = nullptr;
        StaticSolidNodeKey key;
    };
    struct ChildSlots {
        u32 capacity = 0;
        u32 filled = 0;
    };
    struct NodeSolid {
        u32 archiveNodeIndex = 0;
        CPlugTree* root = nullptr;
        const ArchivePhysicalParametersRecord* solidRecord = nullptr;
    };

    u32 IndexOfKey(const StaticSolidNodeKey& key) const;

    std::vector<TreeEntry> trees_;
    std::vector<ChildSlots> childSlots_;
    std::vector<NodeSolid> nodeSolids_;
    u32 treeCount_ = 0;
};

// A stored tree state applied to a tree: keep-mode 1 takes only the
// location use, any other mode all flags; a stored location comes first.
void ApplyTreeState(const ArchiveTreeStateRecord& record, CPlugTree* tree);

// The last state record of the key that carries a location, or null.
const ArchiveTreeStateRecord* FindLocatedTreeState(const std::vector<ArchiveTreeStateRecord>& records,
                                                   const StaticSolidNodeKey& key);

}  // namespace DodoFormat
