#pragma once

#include "engine/core/Types.h"

#include <bit>

namespace DodoFormat {

// The running state that words fed into a decrypting stream leave behind.
// Each delivered byte is XORed with the state byte of its place in the
// cipher block, so a fed word changes every byte that follows it. A stream
// that is never fed has a zero state and decrypts as plain chaining.
// This is the only definition of the mixing: the stream reader and the
// writers of test files both use it.
class CryptedStreamMix {
public:
    void Feed(u32 value)
    {
        for (u32 i = 0; i < 4; ++i) {
            const u64 byte = (value >> (8 * i)) & 0xFFu;
            state_ = (std::rotl(state_, 8) ^ byte) * Multiplier;
        }
    }

    // The mask of byte k (0 to 7) of a cipher block.
    u8 MaskAt(u32 blockOffset) const { return static_cast<u8>(state_ >> (8 * (blockOffset & 7u))); }

    u64 State() const { return state_; }

private:
    static constexpr u64 Multiplier = 0x00000100000001B3ull;

    u64 state_ = 0;
};

}  // namespace DodoFormat
