#pragma once

// A four-component texture coordinate.
struct GxTexCoord4 {
    float u = 0.0f;
    float v = 0.0f;
    float w = 0.0f;
    float q = 0.0f;
};

static_assert(sizeof(GxTexCoord4) == 16);
