#pragma once

#include "engine/core/nod/CMwNodRef.h"
#include "engine/physics/world/CHmsZoneElem.h"
#include "engine/scene/mobil/CScenePoc.h"

class CPlugSound;

// A scene sound. It plays through its own sound source, or through one it
// shares with somebody else after AttachSound.
class CSceneSoundSource : public CScenePoc {
public:
    CSceneSoundSource();
    ~CSceneSoundSource() override = default;

    // Nothing without a sound source.
    void Play();
    void Stop();
    // Drops the own source and plays through the given one, which stays its owner's.
    void AttachSound(CHmsSoundSource& inlineSound);
    // Makes an own source when there is none, then points it at the sound.
    void CreateSound(CPlugSound* newSound);

    CHmsSoundSource* Sound() const { return sound_; }

private:
    CMwNodRef<CHmsSoundSource> ownedSound_;
    CHmsSoundSource* sound_ = nullptr;
};
