/*
 * Switches a scene sound on and off and chooses the source it plays through. Playback uses sound_,
 * while ownedSound_ just keeps alive a source made here, so a source given to AttachSound must
 * outlive its use by this object.
 */
#include "engine/scene/mobil/CSceneSoundSource.h"

CSceneSoundSource::CSceneSoundSource() : ownedSound_(MakeMwNod<CHmsSoundSource>()), sound_(ownedSound_.Get()) {}

void CSceneSoundSource::Play()
{
    if (sound_ != nullptr) {
        sound_->playing = true;
    }
}

void CSceneSoundSource::Stop()
{
    if (sound_ != nullptr) {
        sound_->playing = false;
    }
}

void CSceneSoundSource::AttachSound(CHmsSoundSource& inlineSound)
{
    sound_ = &inlineSound;
    // Attaching the own source again must not release it, or sound_ would dangle.
    if (ownedSound_.Get() != &inlineSound) {
        ownedSound_.Clear();
    }
}

void CSceneSoundSource::CreateSound(CPlugSound* newSound)
{
    if (sound_ == nullptr) {
        ownedSound_ = MakeMwNod<CHmsSoundSource>();
        sound_ = ownedSound_.Get();
    }
    if (sound_->sound.Get() != newSound) {
        sound_->sound.MwSetNod(newSound);
    }
}
