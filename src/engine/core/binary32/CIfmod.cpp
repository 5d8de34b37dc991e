/*
 * Passes both operands in order to the portable remainder routine.
 */
#include "engine/core/binary32/ElementaryFunctions.h"

#include "engine/core/binary32/PortableRemainder.h"

float CIfmod(float x, float y) {
    return binary32_portable::Fmod(x, y);
}
