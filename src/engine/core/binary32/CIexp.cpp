/*
 * Computes the exponential wholly in the portable routine, with no processor-specific path.
 */
#include "engine/core/binary32/ElementaryFunctions.h"

#include "engine/core/binary32/PortableExp.h"

float CIexp(float value) {
    return binary32_portable::Exp(value);
}
