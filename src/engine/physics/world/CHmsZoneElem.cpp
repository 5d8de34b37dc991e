/*
 * Gives plain zone elements no location, located ones an identity frame until placed, and sounds
 * neutral playback values.
 */
#include "engine/physics/world/CHmsZoneElem.h"

const GmIso4* CHmsZoneElem::GetLocation() const
{
    return nullptr;
}

CHmsPoc::CHmsPoc()
{
    location_.SetIdentity();
}

void CHmsPoc::SetZone(CHmsZone* zone, const GmIso4& location)
{
    zone_ = zone;
    location_ = location;
}

void CHmsSoundSource::ResetSoundParams()
{
    volume = 1.0f;
    pitch = 1.0f;
    pan = 0.0f;
}
