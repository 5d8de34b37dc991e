/*
 * Forwards the inverse functions to the portable routines; the two-argument one takes y before x
 * throughout.
 */
#include "engine/core/binary32/ElementaryFunctions.h"

#include "engine/core/binary32/PortableElementaryFunctions.h"

float CIasin(float value) {
    return binary32_portable::Asin(value);
}

float CIacos(float value) {
    return binary32_portable::Acos(value);
}

float CIatan2(float y, float x) {
    return binary32_portable::Atan2(y, x);
}
