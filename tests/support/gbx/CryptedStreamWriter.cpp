#include "support/gbx/CryptedStreamWriter.h"

#include <stdexcept>

using namespace DodoFormat;

namespace gbxtest {

CryptedStreamWriter::CryptedStreamWriter(const std::array<u8, 16>& key, const std::array<u8, 8>& iv)
{
    if (!cipher_.SetKey(key.data(), key.size()) || !cipher_.Reset(iv.data())) {
        throw std::logic_error("cipher set-up failed");
    }
    out_.assign(iv.begin(), iv.end());
}

CryptedStreamWriter& CryptedStreamWriter::Write(const void* data, std::size_t size)
{
    const u8* p = static_cast<const u8*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        block_[blockFill_] = static_cast<u8>(p[i] ^ mix_.MaskAt(blockFill_));
        if (++blockFill_ == block_.size()) {
            std::array<u8, 8> cipher{};
            cipher_.EncryptBlocks(block_.data(), cipher.data(), 1);
            out_.insert(out_.end(), cipher.begin(), cipher.end());
            blockFill_ = 0;
        }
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
    if (blockFill_ != 0) {
        const std::array<u8, 8> zeros{};
        Write(zeros.data(), block_.size() - blockFill_);
    }
    return out_;
}

}  // namespace gbxtest
