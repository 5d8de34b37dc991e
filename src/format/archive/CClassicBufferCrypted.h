#pragma once

#include "engine/core/Types.h"
#include "format/archive/CClassicBuffer.h"
#include "format/archive/CryptedStreamMix.h"
#include "format/archive/PackCipher.h"

#include <array>
#include <memory>
#include <vector>

// A read-only buffer that decrypts a copy of pack bytes with the pack cipher,
// the 8 bytes before the data offset being the IV, and masks every delivered
// byte with the mixing state (see CryptedStreamMix). Bytes after the last
// whole block are not data.
class CClassicBufferCrypted final : public CClassicBuffer {
public:
    static constexpr u32 BlockSize = 8;
    static constexpr u32 KeySize = 16;

    // Null only when memory runs out; an unusable input gives a failed buffer.
    static std::unique_ptr<CClassicBufferCrypted> CreateFromMemory(
        const u8* bytes, u32 size, u32 dataOffset, const u8* key);

    ~CClassicBufferCrypted() override;

    // True when the buffer could not be opened (offset, key or IV).
    bool HasFailed() const { return failed_; }

    // Decrypts up to count bytes; returns the count delivered.
    u32 Read(void* data, u32 count) override;
    u32 Write(const void* data, u32 count) override;

    // Feeds the four little-endian bytes of value into the stream state.
    void MixNat32(u32 value) { mix_.Feed(value); }

    // Plain bytes delivered so far.
    u32 Delivered() const { return delivered_; }

private:
    CClassicBufferCrypted() = default;
    bool DecryptNextBlock();

    std::vector<u8> bytes_;
    DodoFormat::PackCipher cipher_;
    std::array<u8, BlockSize> block_{};
    u32 next_ = 0;
    u32 blockUsed_ = BlockSize;
    u32 delivered_ = 0;
    DodoFormat::CryptedStreamMix mix_;
    bool failed_ = true;
};
