/*
 * Converts integers to and from little-endian bytes and passes them to the buffer in the direction
 * set by storing_. The array transfers work in batches through a stack block, while TransferBytes
 * hands its memory to the buffer directly. All of them go through MoveRaw, which only reports a
 * short move; the calling transfer then latches the failure, and later transfers return at once
 * until SetBuffer clears it.
 */
#include "format/archive/CClassicArchive.h"

#include "format/archive/CClassicBuffer.h"
#include "format/archive/LittleEndian.h"

#include <algorithm>
#include <array>

namespace classic_archive_detail {

// Arrays move through a small staging block so that huge counts never need
// one allocation or a count*width that overflows.
constexpr u32 StagingValues = 256;

}  // namespace classic_archive_detail

CClassicArchive::~CClassicArchive() = default;

void CClassicArchive::TransferNode(CMwNod*&) {}

void CClassicArchive::SetBuffer(CClassicBuffer* buffer, bool storing)
{
    // The archive does not own the buffer, which must stay alive while transfers use it.
    buffer_ = buffer;
    storing_ = storing;
    ok_ = true;
}

bool CClassicArchive::MoveRaw(u8* bytes, u32 count)
{
    if (buffer_ == nullptr) {
        return false;
    }
    const u32 moved = storing_ ? buffer_->Write(bytes, count) : buffer_->Read(bytes, count);
    // A partial move counts as a failure, but the bytes already moved are not taken back, so the
    // buffer's position may have advanced.
    return moved == count;
}

void CClassicArchive::TransferNat32(u32& value, bool hexadecimal)
{
    // A single value is an array of one, so both share the same byte order and failure handling.
    TransferNat32Array(&value, 1, hexadecimal);
}

void CClassicArchive::TransferNat32Array(u32* values, u32 count, bool)
{
    // An empty array succeeds before the buffer or the pointer is looked at.
    if (!ok_ || count == 0) {
        return;
    }
    if (values == nullptr) {
        MarkFailed();
        return;
    }
    std::array<u8, classic_archive_detail::StagingValues * 4> staging{};
    for (u32 done = 0; done < count;) {
        // 600 values go as batches of 256, 256 and 88. The byte count n * 4 is at most 1024 and
        // cannot overflow, whatever count is.
        const u32 n = std::min(count - done, classic_archive_detail::StagingValues);
        if (storing_) {
            for (u32 i = 0; i < n; ++i) {
                const u32 v = values[done + i];
                for (u32 b = 0; b < 4; ++b) {
                    // Low byte first: 0x11223344 is staged as 44 33 22 11, whatever the byte order
                    // of the host.
                    staging[i * 4 + b] = static_cast<u8>(v >> (8 * b));
                }
            }
        }
        // When a read fails here, values from earlier batches are already stored, while those of
        // this batch and later ones stay untouched.
        if (!MoveRaw(staging.data(), n * 4)) {
            MarkFailed();
            return;
        }
        if (!storing_) {
            for (u32 i = 0; i < n; ++i) {
                const u8* p = staging.data() + i * 4;
                values[done + i] = DodoFormat::LoadLittleEndianU32(p);
            }
        }
        done += n;
    }
}

void CClassicArchive::TransferNat16Array(u16* values, u32 count, bool)
{
    if (!ok_ || count == 0) {
        return;
    }
    if (values == nullptr) {
        MarkFailed();
        return;
    }
    std::array<u8, classic_archive_detail::StagingValues * 2> staging{};
    for (u32 done = 0; done < count;) {
        const u32 n = std::min(count - done, classic_archive_detail::StagingValues);
        if (storing_) {
            for (u32 i = 0; i < n; ++i) {
                // The cast keeps the low byte, so 0x1234 is staged as 34 12.
                staging[i * 2] = static_cast<u8>(values[done + i]);
                staging[i * 2 + 1] = static_cast<u8>(values[done + i] >> 8);
            }
        }
        if (!MoveRaw(staging.data(), n * 2)) {
            MarkFailed();
            return;
        }
        if (!storing_) {
            for (u32 i = 0; i < n; ++i) {
                values[done + i] = DodoFormat::LoadLittleEndianU16(&staging[i * 2]);
            }
        }
        done += n;
    }
}

void CClassicArchive::TransferBytes(void* data, u32 count)
{
    if (!ok_) {
        return;
    }
    // Unlike the array transfers, a missing buffer fails even for a count of zero.
    if (buffer_ == nullptr || (data == nullptr && count != 0)) {
        MarkFailed();
        return;
    }
    if (count != 0 && !MoveRaw(static_cast<u8*>(data), count)) {
        MarkFailed();
    }
}
