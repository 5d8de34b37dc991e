#pragma once

#include "engine/core/Types.h"
#include "format/archive/CryptedStreamMix.h"

#include <array>
#include <vector>

namespace gbxtest {

// The writing side of the decrypting buffer: bytes are masked with the same
// mixing state, then chained and enciphered by the pack writer's OpenSSL CBC.
// Mix() must be called at the same byte positions as the reader's MixNat32.
class CryptedStreamWriter {
public:
    CryptedStreamWriter(const std::array<u8, 16>& key, const std::array<u8, 8>& iv);

    CryptedStreamWriter& Write(const void* data, std::size_t size);
    CryptedStreamWriter& Write(const std::vector<u8>& data) { return Write(data.data(), data.size()); }
    CryptedStreamWriter& Mix(u32 value);

    // The IV, then every block; a last partial block is padded with zeros.
    std::vector<u8> Finish();

private:
    std::array<u8, 16> key_;
    std::array<u8, 8> iv_;
    DodoFormat::CryptedStreamMix mix_;
    std::vector<u8> masked_;
};

}  // namespace gbxtest
