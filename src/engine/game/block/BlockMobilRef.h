#pragma once

#include "engine/core/nod/CMwNodRef.h"
#include "engine/scene/mobil/CSceneMobil.h"

// Block infos and blocks hold scene mobils: the static scene reads their
// solid references, item properties and links.
using CGameCtnBlockMobil = CSceneMobil;
using CGameCtnBlockMobilRef = CMwNodRef<CGameCtnBlockMobil>;
