/*
 * Gives a mobil its shape and visibility through the tree of the solid held by its item. Reads go
 * through GetTree, which gives null when the item, solid or tree is missing; tree additions and
 * replacements go through EnsureSolid, which makes a solid on demand. AddTree and AddVisual hang a
 * tree under the current root, while SetTree and SetVisual replace the root and SetSolid the whole
 * solid.
 */
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/scene/mobil/CSceneMobil.h"
#include "engine/solid/CPlugSolid.h"

CPlugSolid* CSceneMobil::ExistingSolid() const
{
    const CHmsItem* item = HmsItem();
    return item != nullptr ? item->Solid() : nullptr;
}

CPlugTree* CSceneMobil::GetTree() const
{
    const CPlugSolid* solid = ExistingSolid();
    return solid != nullptr ? solid->CollisionTree() : nullptr;
}

void CSceneMobil::SetSolid(CPlugSolid* solid)
{
    CMwNodRef<CPlugSolid> chosen(solid);
    // Null asks for a placeholder: a new solid whose empty root is hidden, so GetTree has
    // something to return but GetIsVisible gives 0.
    if (!chosen) {
        chosen = MakeMwNod<CPlugSolid>();
        auto tree = std::make_unique<CPlugTree>();
        tree->SetIsVisible(0);
        chosen->SetOwnedTree(std::move(tree), 1);
    }
    if (CHmsItem* item = HmsItem()) {
        item->SetSolid(chosen.Get());
    }
}

// The own item always exists, so there is always an item to take the solid.
CPlugSolid& CSceneMobil::EnsureSolid()
{
    if (CPlugSolid* existing = ExistingSolid()) {
        return *existing;
    }
    const CMwNodRef<CPlugSolid> created = MakeMwNod<CPlugSolid>();
    HmsItem()->SetSolid(created.Get());
    // The reference outlives created, so it relies on the item holding the solid.
    return *created;
}

void CSceneMobil::AddTree(std::unique_ptr<CPlugTree> tree)
{
    // Returns before EnsureSolid, so a null tree does not leave an empty solid behind.
    if (tree == nullptr) {
        return;
    }
    EnsureSolid().AddTree(std::move(tree));
}

CPlugTree* CSceneMobil::FindOrAddNewTreeWithId(const CMwId& treeId)
{
    if (CPlugTree* root = GetTree()) {
        if (CPlugTree* found = root->GetPlugFromId(treeId)) {
            return found;
        }
    }
    auto tree = std::make_unique<CPlugTree>();
    tree->SetPlugId(treeId);
    // Taken before the move, which leaves tree empty.
    CPlugTree* added = tree.get();
    AddTree(std::move(tree));
    return added;
}

CPlugTree* CSceneMobil::SetVisual(CPlugVisual* visual, CPlugShader* shader, CPlugMaterial* material)
{
    CPlugSolid& solid = EnsureSolid();
    auto tree = std::make_unique<CPlugTree>();
    tree->SetVisual(visual, shader, material, 1);
    tree->UpdateBoundingBox(1);
    solid.SetOwnedTree(std::move(tree), 1);
    return solid.CollisionTree();
}

CPlugTree* CSceneMobil::AddVisual(CPlugVisual* visual, CPlugShader* shader, CPlugMaterial* material)
{
    auto tree = std::make_unique<CPlugTree>();
    tree->SetVisual(visual, shader, material, 1);
    CPlugTree* added = tree.get();
    AddTree(std::move(tree));
    return added;
}

void CSceneMobil::SetTree(std::unique_ptr<CPlugTree> tree)
{
    // A null tree is passed on and leaves the solid without a root.
    EnsureSolid().SetOwnedTree(std::move(tree), 1);
}

void CSceneMobil::Show()
{
    // Without a tree the request is dropped, not remembered for a tree that comes later.
    if (CPlugTree* tree = GetTree()) {
        tree->SetIsVisible(1);
    }
}

void CSceneMobil::Hide()
{
    if (CPlugTree* tree = GetTree()) {
        tree->SetIsVisible(0);
    }
}

int CSceneMobil::GetIsVisible() const
{
    const CPlugTree* tree = GetTree();
    return tree != nullptr && tree->IsVisible() ? 1 : 0;
}

void CSceneMobil::SetIsVisible(int visible)
{
    if (visible != 0) {
        Show();
    } else {
        Hide();
    }
}
