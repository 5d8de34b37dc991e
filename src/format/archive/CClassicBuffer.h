#pragma once

#include "engine/core/Types.h"

// A byte stream that an archive reads from or writes to. Both operations
// return the number of bytes actually moved.
class CClassicBuffer {
public:
    CClassicBuffer() = default;
    CClassicBuffer(const CClassicBuffer&) = delete;
    CClassicBuffer& operator=(const CClassicBuffer&) = delete;
    virtual ~CClassicBuffer();

    virtual u32 Read(void* data, u32 count) = 0;
    virtual u32 Write(const void* data, u32 count) = 0;
};
