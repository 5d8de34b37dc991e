#pragma once

#include "engine/core/Types.h"

// The category of a corpus in its zone, computed from its item's properties.
enum EHmsCorpusCat : u32 {
    EHmsCorpusCat_Static = 0,
    EHmsCorpusCat_StaticVision = 1,
    EHmsCorpusCat_Dynamic = 2,
    EHmsCorpusCat_Dormant = 3,
    EHmsCorpusCat_Background = 4,
};

inline constexpr u32 EHmsCorpusCat_Count = 5;
