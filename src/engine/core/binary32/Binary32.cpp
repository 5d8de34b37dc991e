#include "engine/core/binary32/Binary32.h"

#include "engine/core/binary32/Binary32Narrowing.h"

#include <bit>

namespace Binary32 {

float FromDouble(double value) {
    return NarrowDouble(value);
}

float FromUnsignedInteger(u32 value) {
    return FromDouble(static_cast<double>(value));
}

bool HaveSameEncoding(float a, float b) {
    return Encoding(a) == Encoding(b);
}

u32 Encoding(float value) {
    return std::bit_cast<u32>(value);
}

float FromEncoding(u32 encoding) {
    return std::bit_cast<float>(encoding);
}

}  // namespace Binary32
