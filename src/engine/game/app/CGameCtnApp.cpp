/*
 * Carries a challenge's queued blocks, pylon parts and removals over to a scene. AddClipsToScene
 * fills the add queue from the clip blocks and then runs UpdateBlockMobils, which empties the
 * queues in a fixed order. The scene and the challenge are held by reference, so both must outlive
 * this object.
 */
#include "engine/game/app/CGameCtnApp.h"

#include "engine/game/app/CGameCtnAppScene.h"
#include "engine/game/block/CGameCtnBlock.h"
#include "engine/game/challenge/CGameCtnChallenge.h"

CGameCtnApp::CGameCtnApp(CGameCtnAppScene& scene, CGameCtnChallenge& challenge, float squareSize, float squareHeight)
    : scene_(scene), challenge_(challenge), squareSize_(squareSize), squareHeight_(squareHeight)
{
}

void CGameCtnApp::UpdateBlockMobils()
{
    for (CGameCtnBlock* block : challenge_.TakeAddList()) {
        // The scene check keeps a block that is queued again from being appended twice.
        if (block != nullptr && block->MainMobil() != nullptr && !scene_.ContainsMobil(block->MainMobil())) {
            scene_.AppendBlockMobil(*block);
        }
    }
    for (const CGameCtnChallenge::AddedPylon& pylon : challenge_.TakePylonAddList()) {
        for (std::size_t part = 0; part < pylon.parts.size(); ++part) {
            if (pylon.parts[part]) {
                scene_.AppendPylonMobil(*pylon.parts[part], pylon.worldIsos[part]);
            }
        }
    }
    for (const CGameCtnBlockMobilRef& mobil : challenge_.TakeMobilRemoveList()) {
        scene_.RemoveMobilFromScene(mobil.Get());
    }
    // Runs last so that the removals above no longer count as references. The block's loose
    // placements go first, then the answer tells the challenge whether it may release the block.
    challenge_.ReleaseRetiredBlocks([this](const CGameCtnBlock* block) {
        scene_.RemoveRetiredLogicalBlock(block);
        return !scene_.ReferencesBlock(block);
    });
}

void CGameCtnApp::AddClipsToScene()
{
    bool any = false;
    for (const CMwNodRef<CGameCtnBlock>& block : challenge_.Blocks()) {
        if (block && block->GetType() == EBlockType::Clip) {
            // The mobil must exist before the update, which skips blocks whose main mobil is null.
            challenge_.CreateMobilForBlock(block.Get());
            challenge_.AddBlockToAddList(block.Get());
            any = true;
        }
    }
    if (any) {
        UpdateBlockMobils();
    }
}
