#pragma once

#include "engine/core/math/GmIso4.h"
#include "engine/game/block/BlockMobilRef.h"

class CGameCtnBlock;

// What the map's application tells the scene as blocks and pylons enter and
// leave it; the static scene's block placements implement it.
class CGameCtnAppScene {
public:
    virtual ~CGameCtnAppScene() = default;

    virtual bool ContainsMobil(const CGameCtnBlockMobil* mobil) const = 0;
    virtual void AppendBlockMobil(CGameCtnBlock& block) = 0;
    virtual void AppendPylonMobil(CGameCtnBlockMobil& mobil, const GmIso4& worldIso) = 0;
    virtual void RemoveMobilFromScene(const CGameCtnBlockMobil* mobil) = 0;
    // Forgets the block's placements that no installation holds.
    virtual void RemoveRetiredLogicalBlock(const CGameCtnBlock* block) = 0;
    virtual bool ReferencesBlock(const CGameCtnBlock* block) const = 0;

protected:
    CGameCtnAppScene() = default;
    CGameCtnAppScene(const CGameCtnAppScene&) = default;
    CGameCtnAppScene& operator=(const CGameCtnAppScene&) = default;
};
