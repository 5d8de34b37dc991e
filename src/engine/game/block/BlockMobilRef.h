#pragma once

#include "engine/core/nod/CMwNod.h"
#include "engine/core/nod/CMwNodRef.h"

// Block infos and blocks hold their scene mobils as engine nodes: the game
// objects never look inside a mobil, they only keep and hand it on.
using CGameCtnBlockMobil = CMwNod;
using CGameCtnBlockMobilRef = CMwNodRef<CGameCtnBlockMobil>;
