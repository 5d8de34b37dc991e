#pragma once

#include "engine/core/Types.h"

// What one vertex attribute means. Values above EPlugVDcl_TangentV1 are not
// declarations but can arrive from files, so the type holds any u32.
enum EPlugVDcl : u32 {
    EPlugVDcl_Position = 0,
    EPlugVDcl_Position1 = 1,
    EPlugVDcl_PositionT = 2,
    EPlugVDcl_BlendWeight = 3,
    EPlugVDcl_BlendIndices = 4,
    EPlugVDcl_Normal = 5,
    EPlugVDcl_Normal1 = 6,
    EPlugVDcl_PointSize = 7,
    EPlugVDcl_Color0 = 8,
    EPlugVDcl_Color1 = 9,
    EPlugVDcl_TexCoord0 = 10,
    EPlugVDcl_TexCoord1 = 11,
    EPlugVDcl_TexCoord2 = 12,
    EPlugVDcl_TexCoord3 = 13,
    EPlugVDcl_TexCoord4 = 14,
    EPlugVDcl_TexCoord5 = 15,
    EPlugVDcl_TexCoord6 = 16,
    EPlugVDcl_TexCoord7 = 17,
    EPlugVDcl_TangentU = 18,
    EPlugVDcl_TangentU1 = 19,
    EPlugVDcl_TangentV = 20,
    EPlugVDcl_TangentV1 = 21,
};

// Number of declaration values (0 to 21).
inline constexpr u32 PlugVDclCount = 22;
