#include "engine/scene/mobil/CSceneObjectLink.h"

#include "engine/scene/mobil/CSceneObject.h"

CSceneObjectLink::~CSceneObjectLink() = default;

void CSceneObjectLink::SetChild(CSceneObject* child) { child_.MwSetNod(child); }

CSceneObject* CSceneObjectLink::Child() const { return static_cast<CSceneObject*>(child_.Get()); }
