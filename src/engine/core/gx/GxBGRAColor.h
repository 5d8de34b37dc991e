#pragma once

#include "engine/core/Types.h"

// A colour in one word: blue in bits 0-7, green 8-15, red 16-23, alpha 24-31.
struct GxBGRAColor {
    u32 value = 0;

    void SetAlpha(u8 alpha) { value = (value & 0x00FFFFFFu) | (static_cast<u32>(alpha) << 24); }

    friend bool operator==(const GxBGRAColor&, const GxBGRAColor&) = default;
};

static_assert(sizeof(GxBGRAColor) == 4);
