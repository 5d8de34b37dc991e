#pragma once

#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmVec3.h"
#include "engine/core/nod/CMwNod.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/sound/CPlugSound.h"

class CHmsZone;

// Something placed in a zone that is not a body. It points at its zone but is
// kept in none of the zone's lists.
class CHmsZoneElem : public CMwNod {
public:
    CHmsZoneElem() = default;
    ~CHmsZoneElem() override = default;

    // Null: a plain element has no location.
    virtual const GmIso4* GetLocation() const;

    CHmsZone* Zone() const { return zone_; }

protected:
    CHmsZone* zone_ = nullptr;
};

// A point of contact: a located element that can be switched on and off.
class CHmsPoc : public CHmsZoneElem {
public:
    CHmsPoc();
    ~CHmsPoc() override = default;

    const GmIso4* GetLocation() const override { return &location_; }
    void SetLocation(const GmIso4& location) { location_ = location; }
    // Stores both; the element joins none of the zone's lists.
    void SetZone(CHmsZone* zone, const GmIso4& location);
    void SwitchOn() { isOn_ = true; }
    void SwitchOff() { isOn_ = false; }
    bool IsOn() const { return isOn_; }

    GmVec3 speed;

private:
    GmIso4 location_;
    bool isOn_ = false;
};

// A located sound: its resource and how it is played.
class CHmsSoundSource : public CHmsPoc {
public:
    CHmsSoundSource() { ResetSoundParams(); }
    ~CHmsSoundSource() override = default;

    // Volume and pitch 1, pan 0; the playing flag is left alone.
    void ResetSoundParams();

    CMwNodRef<CPlugSound> sound;
    float volume = 1.0f;
    float pitch = 1.0f;
    float pan = 0.0f;
    bool playing = false;
};
