#pragma once

#include "engine/core/Types.h"

// Which clock a video plays on.
enum EPlugVideoTimer : u32 {
    EPlugVideoTimer_Default = 0,
    EPlugVideoTimer_Game = 1,
};
