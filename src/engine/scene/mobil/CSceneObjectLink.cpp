/*
 * Starts a link at the identity location and, on destruction, drops its raw scene and mobil
 * pointers before releasing the counted child.
 */
#include "engine/scene/mobil/CSceneObjectLink.h"

CSceneObjectLink::CSceneObjectLink()
{
    relativeLocation_.SetIdentity();
}

CSceneObjectLink::~CSceneObjectLink()
{
    OnLeaveScene();
    SetMobil(nullptr);
    object_.Clear();
}

void CSceneObjectLink::SetMobil(CSceneMobil* mobil)
{
    mobil_ = mobil;
    mobilTree_ = nullptr;
}
