#pragma once

#include "engine/core/math/GmVec3.h"
#include "vantorel/validation/ValidationTypes.h"

namespace vantorel::detail {

// An internal enumeration value as its public twin; values past the last
// one the public type knows become the fallback.
template <typename Public, typename Internal>
Public ToPublicEnum(Internal value, Internal last, Public fallback)
{
    const auto number = static_cast<unsigned long long>(value);
    return number <= static_cast<unsigned long long>(last) ? static_cast<Public>(number) : fallback;
}

inline Vector3 ToPublicVector(const GmVec3& vector)
{
    return {vector.x, vector.y, vector.z};
}

}  // namespace vantorel::detail
