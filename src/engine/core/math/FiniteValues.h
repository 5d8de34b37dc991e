#pragma once

#include <cmath>

struct GmVec2;
struct GmVec3;
struct GmVec4;

// Finiteness tests that never touch the floating-point status flags.
namespace FiniteValues {

bool IsFinite(float value);
bool IsFinite(double value);
bool IsFinite(const GmVec2& value);
bool IsFinite(const GmVec3& value);
bool IsFinite(const GmVec4& value);

template <typename... Values>
bool All(Values... values)
{
    return (IsFinite(values) && ...);
}

}  // namespace FiniteValues
