#include "engine/scene/mobil/CSceneMobil.h"

#include "engine/scene/solid/CPlugSolid.h"

CSceneMobil::CSceneMobil() = default;

CSceneMobil::~CSceneMobil()
{
    for (CMwNodRef<CSceneObjectLink>& link : links_) {
        if (link) {
            link->SetParent(nullptr);
        }
    }
}

void CSceneMobil::SetSolid(CPlugSolid* solid) { solid_.MwSetNod(solid); }

CPlugSolid* CSceneMobil::Solid() const { return static_cast<CPlugSolid*>(solid_.Get()); }

void CSceneMobil::AddObject(CSceneObject* child, CSceneObjectLink** link)
{
    if (child == nullptr || child == this) {
        return;
    }
    if (link != nullptr && *link != nullptr) {
        return;
    }
    CMwNodRef<CSceneObjectLink> created = MakeMwNod<CSceneObjectLink>();
    created->SetActive(true);
    created->SetChild(child);
    created->SetParent(this);
    links_.push_back(created);
    if (link != nullptr) {
        *link = created.Get();
    }
}
