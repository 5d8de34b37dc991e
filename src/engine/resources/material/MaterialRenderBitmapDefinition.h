#pragma once

#include "engine/core/Types.h"

#include <string>

// One bitmap a material's render binds to a sampler.
struct MaterialRenderBitmapDefinition {
    std::string samplerName;
    std::string plainPath;
    std::string selectedPath;
    u32 bitmapClassId = 0;
    // 0 when the bitmap has no render.
    u32 renderClassId = 0;

    friend bool operator==(const MaterialRenderBitmapDefinition&, const MaterialRenderBitmapDefinition&) = default;
};
