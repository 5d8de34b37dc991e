/*
 * Works out the root two bits of the input at a time, using only shifts, additions and
 * subtractions.
 */
#include "engine/rendering/PlugVisualIntegerSquareRoot.h"

u32 PlugVisualIntegerSquareRoot(u32 value)
{
    u32 result = 0;
    u32 bit = 1u << 30;
    // Ends on the highest power of four not above value; for 0 it ends on 0, so the next loop is
    // skipped.
    while (bit > value) {
        bit >>= 2;
    }
    while (bit != 0) {
        // For 10: bit 4 leaves value 6 and result 4, then bit 1 passes 6 >= 5 and gives result 3.
        if (value >= result + bit) {
            value -= result + bit;
            result = (result >> 1) + bit;
        } else {
            result >>= 1;
        }
        bit >>= 2;
    }
    return result;
}
