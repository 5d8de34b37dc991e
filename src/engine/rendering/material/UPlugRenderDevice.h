#pragma once

#include "engine/core/Types.h"
#include "engine/rendering/material/EPlugRenderDevice.h"
#include "engine/rendering/material/EPlugRenderQuality.h"

#include <compare>

// A render device and quality level; ordered by device, sub-device, quality.
struct UPlugRenderDevice {
    EPlugRenderDevice device = PlugRenderDevice_PC0;
    u32 subDevice = 0;
    EPlugRenderQuality quality = PlugRenderQuality_VLow;

    friend bool operator==(const UPlugRenderDevice&, const UPlugRenderDevice&) = default;
    friend std::strong_ordering operator<=>(const UPlugRenderDevice&, const UPlugRenderDevice&) = default;
};
