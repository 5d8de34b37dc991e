#pragma once

#include "engine/core/Types.h"

class CClassicBuffer;
class CMwNod;

// Moves values between memory and a buffer in one direction: writing when
// storing, reading otherwise. Values are little-endian. The first failure
// latches: every later transfer does nothing.
class CClassicArchive {
public:
    CClassicArchive() = default;
    CClassicArchive(CClassicBuffer* buffer, bool storing) : buffer_(buffer), storing_(storing) {}
    CClassicArchive(const CClassicArchive&) = delete;
    CClassicArchive& operator=(const CClassicArchive&) = delete;
    virtual ~CClassicArchive();

    // The node-pointer transfer; the plain archive has no nodes and does nothing.
    virtual void TransferNode(CMwNod*& node);

    bool IsStoring() const { return storing_; }
    bool IsOk() const { return ok_; }
    void MarkFailed() { ok_ = false; }

    CClassicBuffer* Buffer() const { return buffer_; }
    // Also clears a latched failure: the archive starts over on the new buffer.
    void SetBuffer(CClassicBuffer* buffer, bool storing);

    // The hexadecimal flag only chooses the token form of text archives;
    // binary archives ignore it.
    void TransferNat32(u32& value, bool hexadecimal = false);
    void TransferNat32Array(u32* values, u32 count, bool hexadecimal = false);
    void TransferNat16Array(u16* values, u32 count, bool hexadecimal = false);
    void TransferBytes(void* data, u32 count);

private:
    bool MoveRaw(u8* bytes, u32 count);

    CClassicBuffer* buffer_ = nullptr;
    bool storing_ = false;
    bool ok_ = true;
};
