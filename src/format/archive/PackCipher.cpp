/*
 * Decrypts Blowfish data in CBC mode, holding the expanded key and the last ciphertext block
 * between calls. SetKey comes first, then Reset with the IV, then DecryptBlocks as often as
 * needed: because the chain survives a call, a long stream can be decrypted in pieces. A copy
 * takes key and chain along and continues from the same point independently.
 */
#include "format/archive/PackCipher.h"

#include <openssl/blowfish.h>
#include <openssl/crypto.h>

#include <cstring>

namespace DodoFormat {

// The low-level Blowfish calls are deprecated in OpenSSL 3 but still the only
// way to reach the cipher without loading the legacy provider.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

struct PackCipher::Schedule {
    BF_KEY key;
};

PackCipher::PackCipher() : schedule_(std::make_unique<Schedule>()) {}

PackCipher::~PackCipher()
{
    if (schedule_) {
        // Wiped through OPENSSL_cleanse because a compiler may drop a plain memset on memory about
        // to be freed.
        OPENSSL_cleanse(schedule_.get(), sizeof(Schedule));
    }
    OPENSSL_cleanse(chain_.data(), chain_.size());
}

PackCipher::PackCipher(const PackCipher& other)
    : schedule_(std::make_unique<Schedule>(*other.schedule_)), chain_(other.chain_), hasKey_(other.hasKey_)
{
}

PackCipher& PackCipher::operator=(const PackCipher& other)
{
    if (this != &other) {
        *schedule_ = *other.schedule_;
        chain_ = other.chain_;
        hasKey_ = other.hasKey_;
    }
    return *this;
}

// Copies instead of stealing the pointer, so the moved-from object keeps a valid schedule.
PackCipher::PackCipher(PackCipher&& other) noexcept
    : schedule_(std::make_unique<Schedule>(*other.schedule_)), chain_(other.chain_), hasKey_(other.hasKey_)
{
}

PackCipher& PackCipher::operator=(PackCipher&& other) noexcept
{
    return *this = static_cast<const PackCipher&>(other);
}

bool PackCipher::SetKey(const u8* key, std::size_t length)
{
    if (key == nullptr || length == 0 || length > 56) {
        return false;
    }
    BF_set_key(&schedule_->key, static_cast<int>(length), key);
    hasKey_ = true;
    // Discards any earlier IV, so Reset has to follow SetKey, not precede it.
    chain_.fill(0);
    return true;
}

bool PackCipher::Reset(const u8* iv)
{
    if (iv == nullptr) {
        return false;
    }
    std::memcpy(chain_.data(), iv, IvSize);
    return true;
}

bool PackCipher::DecryptBlocks(const u8* in, u8* out, std::size_t blockCount)
{
    if (!hasKey_ || (blockCount != 0 && (in == nullptr || out == nullptr))) {
        return false;
    }
    for (std::size_t block = 0; block < blockCount; ++block) {
        u8 cipherText[BlockSize];
        u8 plain[BlockSize];
        // Saved before out is written, since in and out may be the same memory and the chain still
        // needs this ciphertext.
        std::memcpy(cipherText, in + block * BlockSize, BlockSize);
        BF_ecb_encrypt(cipherText, plain, &schedule_->key, BF_DECRYPT);
        for (std::size_t i = 0; i < BlockSize; ++i) {
            out[block * BlockSize + i] = static_cast<u8>(plain[i] ^ chain_[i]);
        }
        std::memcpy(chain_.data(), cipherText, BlockSize);
    }
    return true;
}

#pragma GCC diagnostic pop

}  // namespace DodoFormat
