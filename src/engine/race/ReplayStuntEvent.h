#pragma once

#include "engine/core/Types.h"

// One scored stunt. Plain data without implicit padding.
struct ReplayStuntEvent {
    // A ReplayStuntFigure.
    u32 figure = 0;
    // Degrees turned: 180 per half spin, 360 per full flip or roll.
    u32 degree = 0;
    u32 score = 0;
    // The multiplier applied to the stunt's base points.
    float bonus = 1.0f;
    bool straightLanding = false;
    bool reverseLanding = false;
    bool masterJump = false;
    u8 padding0 = 0;
    // The stunt's place in its chain, from 1.
    u32 chain = 0;

    friend bool operator==(const ReplayStuntEvent&, const ReplayStuntEvent&) = default;
};

static_assert(sizeof(ReplayStuntEvent) == 6 * 4);
