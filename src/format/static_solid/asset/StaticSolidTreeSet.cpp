/*
 * Turns the archive's record pools into linked CPlugTree hierarchies and answers lookups by node
 * key or archive node. Build comes first: it makes a tree for each tree node record, hands every
 * linked child to its parent and then applies the stored states. The Attach methods find those
 * trees again by key, so they do nothing useful before Build has run. Each entry keeps a bare
 * pointer beside its owning one; ownership moves into the parent on linking, while the bare
 * pointer goes on serving lookups.
 */
#include "format/static_solid/asset/StaticSolidTreeSet.h"

#include "engine/physics/surface/CPlugSurface.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "format/static_solid/archive/StaticSolidArchiveObjectPools.h"
#include "format/static_solid/asset/StaticSolidArchiveVisual.h"
#include "format/static_solid/asset/StaticSolidSurfaceSet.h"

#include <new>

namespace DodoFormat {

// Constructor and destructor are defined here, where CPlugTree is a complete type; the header only
// declares it, and unique_ptr needs the full type to delete a tree.
StaticSolidTreeSet::StaticSolidTreeSet() = default;
StaticSolidTreeSet::~StaticSolidTreeSet() = default;

void StaticSolidTreeSet::Reset()
{
    // The solids hold bare pointers to trees, so they have to be dropped whenever the trees are,
    // or they would dangle.
    nodeSolids_.clear();
    childSlots_.clear();
    trees_.clear();
    treeCount_ = 0;
}

bool StaticSolidTreeSet::Build(const StaticSolidArchiveObjectPools& pools)
{
    const auto& nodes = pools.Pool<ArchivePool::NodeInstances>().Records();
    u32 count = 0;
    for (const ArchiveNodeInstanceRecord& node : nodes) {
        count += node.IsTree() ? 1 : 0;
    }
    if (count == 0) {
        return true;
    }
    try {
        Reset();
        trees_.resize(count);
        childSlots_.resize(count);
        // Set only after both arrays have their size, because IndexOfKey uses this count as its
        // bound when it indexes trees_.
        treeCount_ = count;
    } catch (const std::bad_alloc&) {
        Reset();
        return false;
    }

    // Tree indices are dense and skip other nodes: for the records tree, non-tree, tree, the two
    // trees get indices 0 and 1.
    u32 k = 0;
    for (const ArchiveNodeInstanceRecord& node : nodes) {
        if (!node.IsTree()) {
            continue;
        }
        TreeEntry& entry = trees_[k++];
        try {
            entry.owned = std::make_unique<CPlugTree>();
        } catch (const std::bad_alloc&) {
            entry.key = {};
            break;
        }
        // This pointer outlives the move of owned into a parent, which is why lookups test tree
        // and not owned.
        entry.tree = entry.owned.get();
        if (node.hasId != 0) {
            entry.tree->SetPlugId(node.id);
        }
        entry.key = node.key;
    }

    const auto& links = pools.Pool<ArchivePool::ChildLinks>().Records();
    // Linking takes two passes over the same links. This one counts, per parent, the links whose
    // two ends both exist; the next uses that count as the upper bound on the children it
    // attaches.
    std::vector<u32> childCounts(treeCount_, 0);
    for (const ArchiveChildLinkRecord& link : links) {
        const u32 parent = IndexOfKey(link.key);
        if (parent != InvalidEngineIndex && IndexOfKey(link.child) != InvalidEngineIndex) {
            ++childCounts[parent];
        }
    }
    for (u32 i = 0; i < treeCount_; ++i) {
        if (childCounts[i] != 0) {
            childSlots_[i] = {childCounts[i], 0};
        }
    }
    for (const ArchiveChildLinkRecord& link : links) {
        const u32 a = IndexOfKey(link.key);
        const u32 b = IndexOfKey(link.child);
        if (a == InvalidEngineIndex || b == InvalidEngineIndex) {
            continue;
        }
        ChildSlots& slots = childSlots_[a];
        TreeEntry& parent = trees_[a];
        TreeEntry& child = trees_[b];
        // The first usable link of a child wins. With links A to B and then C to B, the second is
        // skipped because B already has a parent and its owned pointer was emptied by the first
        // move. A parent with three counted links may therefore end with capacity 3 and only 2
        // filled.
        if (slots.filled >= slots.capacity || parent.tree == nullptr || child.tree == nullptr ||
            child.tree->ParentTree() != nullptr || !child.owned || child.tree->FindTree(parent.tree) != 0) {
            // A tree under itself would close a cycle: such a link is skipped too.
            continue;
        }
        // Taken before the move, which leaves child.owned null; the slot is counted only if the
        // tree then reports this parent.
        CPlugTree* taken = child.owned.get();
        parent.tree->AddOwnedChild(std::move(child.owned));
        if (taken->ParentTree() == parent.tree) {
            ++slots.filled;
        }
    }

    // States go on in record order, so a key with several records gets them one after another. A
    // record whose key has no tree yields null, which ApplyTreeState ignores.
    for (const ArchiveTreeStateRecord& record : pools.Pool<ArchivePool::TreeStates>().Records()) {
        ApplyTreeState(record, TreeByKey(record.key));
    }
    return true;
}

void StaticSolidTreeSet::AttachSurfaces(const StaticSolidArchiveObjectPools& pools,
                                        const StaticSolidSurfaceSet& surfaces)
{
    // A link counts only when both its ends are found; any other is passed over without failing
    // the whole step.
    for (const ArchiveTreeSurfaceLinkRecord& link : pools.Pool<ArchivePool::TreeSurfaceLinks>().Records()) {
        CPlugTree* tree = TreeByKey(link.key);
        CPlugSurface* surface = surfaces.SurfaceByKey(link.surface);
        if (tree != nullptr && surface != nullptr) {
            tree->SetSurface(surface);
        }
    }
}

void StaticSolidTreeSet::AttachVisualsAndMaterials(const StaticSolidArchiveObjectPools& pools,
                                                   const StaticSolidSurfaceSet& surfaces)
{
    using Slot = ArchiveTreeReferencesRecord::Slot;
    for (const ArchiveTreeReferencesRecord& record : pools.Pool<ArchivePool::TreeReferences>().Records()) {
        const StaticSolidNodeKey& visualKey = record.slots[Slot::Visual];
        const StaticSolidNodeKey& shaderKey = record.slots[Slot::Shader];
        const StaticSolidNodeKey& materialKey = record.slots[Slot::Material];
        // The visual is handled apart from the material, so a record naming only one of the two
        // still has its effect.
        if (visualKey.IsValid()) {
            CPlugTree* tree = TreeByKey(record.key);
            StaticSolidArchiveVisual* visual = surfaces.VisualByKey(visualKey);
            if (tree != nullptr && visual != nullptr) {
                tree->SetVisual(visual, nullptr, nullptr, 0);
            }
        }
        if (!materialKey.IsValid() && !shaderKey.IsValid()) {
            continue;
        }
        CPlugTree* tree = TreeByKey(record.key);
        if (tree == nullptr) {
            continue;
        }
        // The material key goes first and the shader key is the fallback, both looked up among the
        // set's materials. The fallback also applies when the material key is valid but finds
        // nothing.
        CPlugMaterial* material = materialKey.IsValid() ? surfaces.MaterialByKey(materialKey) : nullptr;
        if (material == nullptr && shaderKey.IsValid()) {
            material = surfaces.MaterialByKey(shaderKey);
        }
        if (material != nullptr) {
            tree->SetMaterial(material);
        }
    }
}

void StaticSolidTreeSet::AttachNodeSolids(const StaticSolidArchiveObjectPools& pools)
{
    const auto& parameters = pools.Pool<ArchivePool::PhysicalParameters>().Records();
    for (const ArchiveSolidTreeLinkRecord& link : pools.Pool<ArchivePool::SolidTreeLinks>().Records()) {
        CPlugTree* tree = TreeByKey(link.tree);
        if (tree == nullptr) {
            continue;
        }
        // The scan has no early exit, so the last record with the link's key is kept. The pointer
        // refers into the pool's own storage, so the pools must stay alive and unchanged while
        // SolidRecordOfArchiveNode results are in use.
        const ArchivePhysicalParametersRecord* solidRecord = nullptr;
        if (link.key.IsValid()) {
            for (const ArchivePhysicalParametersRecord& record : parameters) {
                if (record.key == link.key) {
                    solidRecord = &record;
                }
            }
        }
        // There is one entry per archive node, whatever the variant. If two links name archive
        // node 5 with variants 0 and 1, the second replaces both the root and the record of the
        // first.
        if (link.key.archiveNodeIndex != InvalidEngineIndex) {
            NodeSolid* existing = nullptr;
            for (NodeSolid& entry : nodeSolids_) {
                if (entry.archiveNodeIndex == link.key.archiveNodeIndex) {
                    existing = &entry;
                    break;
                }
            }
            if (existing != nullptr) {
                existing->root = tree;
                existing->solidRecord = solidRecord;
            } else {
                try {
                    nodeSolids_.push_back({link.key.archiveNodeIndex, tree, solidRecord});
                } catch (const std::bad_alloc&) {
                }
            }
        }
        // Runs for each link whose tree exists, even if the link names no archive node and nothing
        // was recorded.
        tree->UpdateBoundingBox(0);
    }
}

u32 StaticSolidTreeSet::IndexOfKey(const StaticSolidNodeKey& key) const
{
    // A linear search that returns the first match: if two trees share a key, the links and states
    // of that key reach only the earlier one.
    for (u32 i = 0; i < treeCount_; ++i) {
        if (trees_[i].tree != nullptr && trees_[i].key == key) {
            return i;
        }
    }
    return InvalidEngineIndex;
}

CPlugTree* StaticSolidTreeSet::Tree(u32 index) const
{
    // The bound check also serves TreeByKey, where it turns a failed IndexOfKey into null.
    return index < treeCount_ ? trees_[index].tree : nullptr;
}

CPlugTree* StaticSolidTreeSet::TreeByKey(const StaticSolidNodeKey& key) const
{
    return Tree(IndexOfKey(key));
}

CPlugTree* StaticSolidTreeSet::TreeOfArchiveNode(u32 archiveNodeIndex) const
{
    for (const NodeSolid& entry : nodeSolids_) {
        if (entry.archiveNodeIndex == archiveNodeIndex) {
            return entry.root;
        }
    }
    return nullptr;
}

CPlugTree* StaticSolidTreeSet::TreeOfArchiveNodeVariant(u32 archiveNodeIndex, std::optional<u32> variant) const
{
    // The variant path works as soon as Build is done; the other reads nodeSolids_ and so needs
    // AttachNodeSolids first.
    return variant.has_value() ? TreeByKey({archiveNodeIndex, *variant}) : TreeOfArchiveNode(archiveNodeIndex);
}

const ArchivePhysicalParametersRecord* StaticSolidTreeSet::SolidRecordOfArchiveNode(u32 archiveNodeIndex) const
{
    for (const NodeSolid& entry : nodeSolids_) {
        if (entry.archiveNodeIndex == archiveNodeIndex) {
            return entry.solidRecord;
        }
    }
    return nullptr;
}

void ApplyTreeState(const ArchiveTreeStateRecord& record, CPlugTree* tree)
{
    if (tree == nullptr) {
        return;
    }
    CPlugTree::SFlags flags = record.flags;
    if (record.kind == 1) {
        // Read before SetLocation below, so the flags applied at the end are the tree's earlier
        // ones with only usesLocation exchanged.
        flags = tree->State();
        flags.usesLocation = record.flags.usesLocation;
    }
    if (record.hasLocation) {
        tree->SetLocation(record.location);
    }
    tree->ApplyLoadedState(flags);
}

const ArchiveTreeStateRecord* FindLocatedTreeState(const std::vector<ArchiveTreeStateRecord>& records,
                                                   const StaticSolidNodeKey& key)
{
    const ArchiveTreeStateRecord* found = nullptr;
    // Records without a location never displace a found one: for a located record followed by an
    // unlocated one of the same key, the first is returned.
    for (const ArchiveTreeStateRecord& record : records) {
        if (record.key == key && record.hasLocation) {
            found = &record;
        }
    }
    return found;
}

}  // namespace DodoFormat
