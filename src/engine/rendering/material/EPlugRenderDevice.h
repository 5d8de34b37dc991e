/*
 * Values ascend; replay definitions are checked against PC3 as the highest.
 */
#pragma once

#include "engine/core/Types.h"

enum EPlugRenderDevice : u32 {
    PlugRenderDevice_PC0 = 0,
    PlugRenderDevice_PC1 = 1,
    PlugRenderDevice_PC2 = 2,
    PlugRenderDevice_PC3 = 3,
};
