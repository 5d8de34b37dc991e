#pragma once

// A two-component texture coordinate.
struct GxTexCoord {
    float u = 0.0f;
    float v = 0.0f;
};

static_assert(sizeof(GxTexCoord) == 8);
