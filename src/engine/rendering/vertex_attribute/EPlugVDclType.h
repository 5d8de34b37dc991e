#pragma once

#include "engine/core/Types.h"

// How one value of a vertex attribute is stored. 0 to 16 are materialized
// (they have a value record); Unused and anything above hold nothing.
enum EPlugVDclType : u32 {
    EPlugVDclType_Float1 = 0,
    EPlugVDclType_Float2 = 1,
    EPlugVDclType_Float3 = 2,
    EPlugVDclType_Float4 = 3,
    EPlugVDclType_ColorD3D = 4,
    EPlugVDclType_UByte4 = 5,
    EPlugVDclType_Short2 = 6,
    EPlugVDclType_Short4 = 7,
    EPlugVDclType_UByte4N = 8,
    EPlugVDclType_Short2N = 9,
    EPlugVDclType_Short4N = 10,
    EPlugVDclType_UShort2N = 11,
    EPlugVDclType_UShort4N = 12,
    EPlugVDclType_UDec3 = 13,
    EPlugVDclType_Dec3N = 14,
    EPlugVDclType_Half2 = 15,
    EPlugVDclType_Half4 = 16,
    EPlugVDclType_Unused = 17,
};

// Number of materialized types (0 to 16).
inline constexpr u32 PlugVDclMaterializedTypeCount = 17;
