#include "engine/core/math/FiniteValues.h"

#include "engine/core/math/GmVec2.h"
#include "engine/core/math/GmVec3.h"
#include "engine/core/math/GmVec4.h"

#include <bit>
#include <cstdint>

// Exponent-field tests: a comparison could raise the invalid flag on a
// signalling NaN, and the flags are part of what the simulation reproduces.
bool FiniteValues::IsFinite(float value)
{
    return (std::bit_cast<std::uint32_t>(value) & 0x7F800000u) != 0x7F800000u;
}

bool FiniteValues::IsFinite(double value)
{
    return (std::bit_cast<std::uint64_t>(value) & 0x7FF0000000000000ull) != 0x7FF0000000000000ull;
}

bool FiniteValues::IsFinite(const GmVec2& value)
{
    return IsFinite(value.x) && IsFinite(value.y);
}

bool FiniteValues::IsFinite(const GmVec3& value)
{
    return IsFinite(value.x) && IsFinite(value.y) && IsFinite(value.z);
}

bool FiniteValues::IsFinite(const GmVec4& value)
{
    return IsFinite(value.x) && IsFinite(value.y) && IsFinite(value.z) && IsFinite(value.w);
}
