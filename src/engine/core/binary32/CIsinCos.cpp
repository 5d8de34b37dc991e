/*
 * Forwards sine and cosine to portable code; the quarter-pi constant raises inexact explicitly,
 * since loading stored bits raises no flag.
 */
#include "engine/core/binary32/ElementaryFunctions.h"

#include "engine/core/binary32/FloatStatusFlags.h"
#include "engine/core/binary32/PortableElementaryFunctions.h"

#include <bit>

float CIsin(float angle) {
    return binary32_portable::Sin(angle);
}

float CIcos(float angle) {
    return binary32_portable::Cos(angle);
}

float CIsinQuarterPi() {
    binary32_flags::RaiseInexact();
    return std::bit_cast<float>(0x3F3504F3u);
}
