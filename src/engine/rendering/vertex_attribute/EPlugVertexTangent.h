#pragma once

#include "engine/core/Types.h"

// Selects the U or the V tangent declarations.
enum EPlugVertexTangent : u32 {
    EPlugVertexTangent_U = 0,
    EPlugVertexTangent_V = 1,
};
