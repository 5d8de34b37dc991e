/*
 * Answers compile-time questions about vertex declarations and their storage types. Declarations
 * map to a default type and to a transform behaviour, and types map to a byte size and a component
 * count. Unknown values are accepted throughout and fall to a neutral answer: Unused, Invariant or
 * zero.
 */
#pragma once

#include "engine/core/Types.h"
#include "engine/rendering/vertex_attribute/EPlugVDcl.h"
#include "engine/rendering/vertex_attribute/EPlugVDclSpace.h"
#include "engine/rendering/vertex_attribute/EPlugVDclType.h"

/* The enum can hold any u32, so 21 passes and 22 or more fails. */
constexpr bool PlugVDclIsValid(EPlugVDcl declaration)
{
    return static_cast<u32>(declaration) < PlugVDclCount;
}

constexpr bool PlugVDclTypeIsMaterialized(EPlugVDclType type)
{
    return static_cast<u32>(type) < PlugVDclMaterializedTypeCount;
}

/* Relies on the eight texture coordinate declarations being contiguous, from 10 to 17. */
constexpr bool PlugVDclIsTexCoord(EPlugVDcl declaration)
{
    return declaration >= EPlugVDcl_TexCoord0 && declaration <= EPlugVDcl_TexCoord7;
}

constexpr EPlugVDclType PlugVDclDefaultType(EPlugVDcl declaration)
{
    switch (declaration) {
    case EPlugVDcl_Position:
    case EPlugVDcl_Position1:
    case EPlugVDcl_Normal:
    case EPlugVDcl_Normal1:
    case EPlugVDcl_TangentU:
    case EPlugVDcl_TangentU1:
    case EPlugVDcl_TangentV:
    case EPlugVDcl_TangentV1:
        return EPlugVDclType_Float3;
    case EPlugVDcl_PositionT:
        return EPlugVDclType_Float4;
    case EPlugVDcl_BlendWeight:
    case EPlugVDcl_PointSize:
        return EPlugVDclType_Float1;
    case EPlugVDcl_BlendIndices:
        return EPlugVDclType_UByte4;
    case EPlugVDcl_Color0:
    case EPlugVDcl_Color1:
        return EPlugVDclType_ColorD3D;
    default:
        /* The default branch takes texture coordinates as well as values outside the enum, so 12
           gives Float2 and 22 gives Unused. */
        return PlugVDclIsTexCoord(declaration) ? EPlugVDclType_Float2 : EPlugVDclType_Unused;
    }
}

/* PositionT is not listed as a point, so it lands in the default branch and is Invariant. */
constexpr EPlugVDclSpace PlugVDclSpace(EPlugVDcl declaration)
{
    switch (declaration) {
    case EPlugVDcl_Position:
    case EPlugVDcl_Position1:
        return EPlugVDclSpace::Point;
    case EPlugVDcl_Normal:
    case EPlugVDcl_Normal1:
    case EPlugVDcl_TangentU:
    case EPlugVDcl_TangentU1:
    case EPlugVDcl_TangentV:
    case EPlugVDcl_TangentV1:
        return EPlugVDclSpace::Direction;
    default:
        return EPlugVDclSpace::Invariant;
    }
}

constexpr u32 PlugVDclTypeByteCount(EPlugVDclType type)
{
    switch (type) {
    case EPlugVDclType_Float1: return 4;
    case EPlugVDclType_Float2: return 8;
    case EPlugVDclType_Float3: return 12;
    case EPlugVDclType_Float4: return 16;
    case EPlugVDclType_Short4:
    case EPlugVDclType_Short4N:
    case EPlugVDclType_UShort4N:
    case EPlugVDclType_Half4:
        return 8;
    default:
        /* The remaining materialized types fill one 32-bit word: Short2 is 2 x 2 bytes and UDec3
           is a single u32. Unused gives 0. */
        return PlugVDclTypeIsMaterialized(type) ? 4 : 0;
    }
}

constexpr u32 PlugVDclTypeComponentCount(EPlugVDclType type)
{
    switch (type) {
    case EPlugVDclType_Float1: return 1;
    case EPlugVDclType_Float2:
    case EPlugVDclType_Short2:
    case EPlugVDclType_Short2N:
    case EPlugVDclType_UShort2N:
    case EPlugVDclType_Half2:
        return 2;
    case EPlugVDclType_Float3:
    case EPlugVDclType_UDec3:
    case EPlugVDclType_Dec3N:
        return 3;
    default:
        /* Covers Float4, ColorD3D and the four-part packed kinds. A new type with fewer components
           needs its own case above, or it would count as 4. */
        return PlugVDclTypeIsMaterialized(type) ? 4 : 0;
    }
}
