/*
 * Walks a tree of nodes one step at a time, with variants that stop at nodes holding a visual,
 * surface, shader or material. The base keeps one node of lookahead: GetNextTree hands back the
 * pending node and moves on, and HasNext tests whether one is pending. Each variant has its own
 * reset, run by its constructor after the base has been set up.
 */
#pragma once

#include "engine/core/Types.h"
#include "engine/rendering/tree/CPlugTree.h"

#include <vector>

// Depth-first pre-order walk of a subtree, children in index order. The walk
// climbs back through parent links and never leaves the start tree.
class CPlugTree::CIteratorTree {
public:
    enum EMode : u32 {
        Mode_IncludeRoot = 0,
        Mode_ExcludeRoot = 1,
        Mode_SkipRootedSubtrees = 2,
    };

    CIteratorTree(CPlugTree* tree, EMode mode) { ResetItTree(tree, mode); }

    void ResetItTree(CPlugTree* tree, EMode mode);
    bool HasNext() const { return currentTree_ != nullptr; }
    CPlugTree* GetNextTree();

protected:
    // Steps over trees for which has(tree) is false.
    template <typename Has>
    void SkipUntil(Has has)
    {
        while (currentTree_ != nullptr && !has(*currentTree_)) {
            GetNextTree();
        }
    }
    template <typename Resource, typename Get>
    Resource* TakeNext(CPlugTree** outTree, Get get)
    {
        // The node to return is taken first, then the walk moves on to the next node with the
        // resource. The pending node must therefore already hold the resource, which the reset has
        // to see to. Without the skip here, HasNext could report true with no resource left.
        CPlugTree* tree = GetNextTree();
        SkipUntil([&](const CPlugTree& t) { return get(t) != nullptr; });
        if (outTree != nullptr) {
            *outTree = tree;
        }
        // At the end of the walk both the result and outTree are null.
        return tree != nullptr ? get(*tree) : nullptr;
    }

private:
    void AdvancePast(CPlugTree* tree);

    std::vector<u32> childIndexStack_;
    CPlugTree* currentTree_ = nullptr;
    EMode mode_ = Mode_IncludeRoot;
};

class CPlugTree::CIteratorVisual : public CPlugTree::CIteratorTree {
public:
    CIteratorVisual(CPlugTree* tree, EMode mode) : CIteratorTree(tree, mode) { ResetItVisual(tree, mode); }
    void ResetItVisual(CPlugTree* tree, EMode mode);
    CPlugVisual* GetNextVisual(CPlugTree** outTree = nullptr);
};

class CPlugTree::CIteratorSurface : public CPlugTree::CIteratorTree {
public:
    CIteratorSurface(CPlugTree* tree, EMode mode) : CIteratorTree(tree, mode) { ResetItSurface(tree, mode); }
    void ResetItSurface(CPlugTree* tree, EMode mode);
    CPlugTreeSurface* GetNextSurface(CPlugTree** outTree = nullptr);
};

class CPlugTree::CIteratorShader : public CPlugTree::CIteratorTree {
public:
    CIteratorShader(CPlugTree* tree, EMode mode) : CIteratorTree(tree, mode) { ResetItShader(tree, mode); }
    void ResetItShader(CPlugTree* tree, EMode mode);
    CPlugShader* GetNextShader(CPlugTree** outTree = nullptr);
};

class CPlugTree::CIteratorMaterial : public CPlugTree::CIteratorTree {
public:
    CIteratorMaterial(CPlugTree* tree, EMode mode) : CIteratorTree(tree, mode) { ResetItMaterial(tree, mode); }
    void ResetItMaterial(CPlugTree* tree, EMode mode);
    CPlugMaterial* GetNextMaterial(CPlugTree** outTree = nullptr);
};
