/*
 * Decrypts its copy of the bytes one block at a time, as reads ask for them. Read masks each byte
 * with the mixing state of that moment, so the points at which MixNat32 is called between reads
 * matter. Writing is refused.
 */
#include "format/archive/CClassicBufferCrypted.h"

#include <new>

CClassicBufferCrypted::~CClassicBufferCrypted()
{
    block_.fill(0);
}

std::unique_ptr<CClassicBufferCrypted> CClassicBufferCrypted::CreateFromMemory(
    const u8* bytes, u32 size, u32 dataOffset, const u8* key)
{
    // The block before the data serves as the IV, so both sizes must agree.
    static_assert(BlockSize == DodoFormat::PackCipher::BlockSize && BlockSize == DodoFormat::PackCipher::IvSize);
    try {
        // A new buffer starts out failed; the early returns below hand it back that way, and only
        // the full setup clears the flag.
        std::unique_ptr<CClassicBufferCrypted> buffer(new CClassicBufferCrypted());
        if (bytes == nullptr || key == nullptr || dataOffset < BlockSize || dataOffset > size) {
            return buffer;
        }
        buffer->bytes_.assign(bytes, bytes + size);
        if (!buffer->cipher_.SetKey(key, KeySize)
            || !buffer->cipher_.Reset(buffer->bytes_.data() + dataOffset - BlockSize)) {
            return buffer;
        }
        buffer->next_ = dataOffset;
        buffer->failed_ = false;
        return buffer;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool CClassicBufferCrypted::DecryptNextBlock()
{
    // next_ never passes the end, since it advances only after a whole block was found, so the
    // subtraction cannot wrap.
    if (bytes_.size() - next_ < BlockSize || !cipher_.DecryptBlocks(bytes_.data() + next_, block_.data(), 1)) {
        return false;
    }
    next_ += BlockSize;
    blockUsed_ = 0;
    return true;
}

u32 CClassicBufferCrypted::Read(void* data, u32 count)
{
    if (failed_ || data == nullptr) {
        return 0;
    }
    u8* out = static_cast<u8*>(data);
    u32 moved = 0;
    while (moved < count) {
        // A blockUsed_ of BlockSize means nothing is left in block_, which is also the initial
        // state.
        if (blockUsed_ == BlockSize && !DecryptNextBlock()) {
            break;
        }
        out[moved] = static_cast<u8>(block_[blockUsed_] ^ mix_.MaskAt(blockUsed_));
        ++blockUsed_;
        ++moved;
    }
    delivered_ += moved;
    return moved;
}

u32 CClassicBufferCrypted::Write(const void*, u32)
{
    return 0;
}
