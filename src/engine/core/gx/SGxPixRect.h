/*
 * A plain value that starts all zero and compares field by field.
 */
#pragma once

#include "engine/core/Types.h"

// A rectangle of pixels.
struct SGxPixRect {
    s32 x = 0;
    s32 y = 0;
    s32 width = 0;
    s32 height = 0;

    friend bool operator==(const SGxPixRect&, const SGxPixRect&) = default;
};
