/*
 * Resets the turbo's sound, attaches it to its source and hands both to the car, which borrows
 * them.
 */
#include "simulation/runtime/vehicle_assembly/ReplayVehicleTurboSound.h"

#include "engine/vehicle/car/CSceneVehicleCar.h"

void ReplayVehicleTurboSound::Reset()
{
    sound_.ResetSoundParams();
    sound_.playing = false;
    soundSource_.AttachSound(sound_);
}

void ReplayVehicleTurboSound::Install(CSceneVehicleCar& car)
{
    Reset();
    car.BindTurboSound(soundSource_, sound_);
}
