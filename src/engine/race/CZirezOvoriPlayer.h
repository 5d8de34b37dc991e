#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"

// The player of a run as the race rules see it: where a respawn puts the
// car, where it put it before the last change, and whether a race event was
// prepared for it. Plain data without implicit padding, so that clones of
// it hash and compare as bytes.
class CZirezOvoriPlayer {
public:
    struct RuntimeClone {
        GmIso4 previousSpawnLocation;
        GmIso4 currentSpawnLocation;
        bool eventPrepared = false;
        u8 padding0[3] = {};
    };

    RuntimeClone CaptureRuntimeClone() const noexcept { return state_; }
    void RestoreRuntimeClone(const RuntimeClone& clone) noexcept { state_ = clone; }

    void Reset() noexcept { state_ = {}; }
    // The start of a run: both spawns are the given one.
    void SetInitialSpawnLocation(const GmIso4& location) noexcept
    {
        state_.previousSpawnLocation = location;
        state_.currentSpawnLocation = location;
    }
    // A new spawn; the current one becomes the previous one.
    void MoveSpawnLocation(const GmIso4& location) noexcept
    {
        state_.previousSpawnLocation = state_.currentSpawnLocation;
        state_.currentSpawnLocation = location;
    }
    void MarkEventPrepared() noexcept { state_.eventPrepared = true; }

    const GmIso4& PreviousSpawnLocation() const noexcept { return state_.previousSpawnLocation; }
    const GmIso4& CurrentSpawnLocation() const noexcept { return state_.currentSpawnLocation; }
    bool EventPrepared() const noexcept { return state_.eventPrepared; }

private:
    RuntimeClone state_;
};

static_assert(sizeof(CZirezOvoriPlayer::RuntimeClone) == 2 * sizeof(GmIso4) + 4);
static_assert(sizeof(CZirezOvoriPlayer) == sizeof(CZirezOvoriPlayer::RuntimeClone));
