/*
 * Masks bytes as they arrive and enciphers them together in Finish. Each byte is XORed with the
 * mask for its position in an 8-byte block, and Mix changes the state for later bytes only, so the
 * order of Write and Mix calls shapes the output.
 */
#include "support/gbx/CryptedStreamWriter.h"

#include "support/pack/PackWriter.h"

namespace gbxtest {

CryptedStreamWriter::CryptedStreamWriter(const std::array<u8, 16>& key, const std::array<u8, 8>& iv)
    : key_(key), iv_(iv)
{
}

CryptedStreamWriter& CryptedStreamWriter::Write(const void* data, std::size_t size)
{
    const u8* p = static_cast<const u8*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        masked_.push_back(static_cast<u8>(p[i] ^ mix_.MaskAt(static_cast<u32>(masked_.size() % 8))));
    }
    return *this;
}

CryptedStreamWriter& CryptedStreamWriter::Mix(u32 value)
{
    mix_.Feed(value);
    return *this;
}

std::vector<u8> CryptedStreamWriter::Finish()
{
    // The padding passes through Write and is masked like data: 13 bytes gain 3 zeros, while a
    // multiple of 8, or nothing at all, gains none.
    if (masked_.size() % 8 != 0) {
        const std::array<u8, 8> zeros{};
        Write(zeros.data(), 8 - masked_.size() % 8);
    }
    return testpack::EncryptPackPayload(key_, iv_, masked_);
}

}  // namespace gbxtest
