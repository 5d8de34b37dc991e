#pragma once

#include "engine/core/Types.h"

#include <array>
#include <cstddef>
#include <memory>

namespace DodoFormat {

// The cipher of installed packs and of the key catalog: Blowfish on 8-byte
// blocks chained as CBC (each plaintext block is the block decryption XOR the
// previous ciphertext block, the first one XOR the 8-byte IV). Every reader of
// pack bytes goes through this one class so the chaining lives in one place.
class PackCipher {
public:
    static constexpr std::size_t BlockSize = 8;
    static constexpr std::size_t IvSize = 8;

    PackCipher();
    ~PackCipher();
    PackCipher(const PackCipher& other);
    PackCipher& operator=(const PackCipher& other);
    PackCipher(PackCipher&&) noexcept;
    PackCipher& operator=(PackCipher&&) noexcept;

    // False for a null key or a length outside 1..56 bytes (Blowfish's range).
    bool SetKey(const u8* key, std::size_t length);
    bool HasKey() const { return hasKey_; }

    // Starts a new chain; false for a null IV.
    bool Reset(const u8* iv);

    // Decrypts whole blocks in chain order; in and out may be the same
    // memory. False without a key or with null pointers for a non-zero count.
    bool DecryptBlocks(const u8* in, u8* out, std::size_t blockCount);

    const std::array<u8, BlockSize>& Chain() const { return chain_; }

private:
    struct Schedule;
    std::unique_ptr<Schedule> schedule_;
    std::array<u8, BlockSize> chain_{};
    bool hasKey_ = false;
};

}  // namespace DodoFormat
