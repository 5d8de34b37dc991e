/*
 * Values ascend; replay definitions with a quality above VHigh are rejected.
 */
#pragma once

#include "engine/core/Types.h"

enum EPlugRenderQuality : u32 {
    PlugRenderQuality_VLow = 0,
    PlugRenderQuality_Low = 1,
    PlugRenderQuality_Medium = 2,
    PlugRenderQuality_High = 3,
    PlugRenderQuality_VHigh = 4,
};
