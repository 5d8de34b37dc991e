#pragma once

#include "engine/physics/world/CHmsZoneElem.h"
#include "engine/scene/mobil/CSceneSoundSource.h"

class CSceneVehicleCar;

// The sound a turbo plays, owned here and borrowed by the car.
class ReplayVehicleTurboSound {
public:
    // Default sound parameters, not playing, attached to the source.
    void Reset();
    void Install(CSceneVehicleCar& car);

    CSceneSoundSource& SoundSource() { return soundSource_; }
    CHmsSoundSource& Sound() { return sound_; }

private:
    CSceneSoundSource soundSource_;
    CHmsSoundSource sound_;
};
