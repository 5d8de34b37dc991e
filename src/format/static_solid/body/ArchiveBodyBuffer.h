#pragma once

#include "engine/core/Types.h"

#include <vector>

namespace DodoFormat {

// An owned byte array with a validity flag. Growth reports failure instead
// of throwing.
class ArchiveBodyBuffer {
public:
    void Reset();
    // n zero bytes.
    bool Allocate(u32 n);
    bool Assign(const u8* bytes, u32 n);
    // Appends n bytes (making the buffer valid); capacity grows geometrically
    // but never beyond limit, so a body is never reserved past its declared size.
    bool Append(const u8* bytes, u32 n, u32 limit);
    // False unless valid and at least n bytes long.
    bool Shrink(u32 n);
    // Takes bytes as the buffer's contents, making it valid.
    void Adopt(std::vector<u8>&& bytes);
    void MoveFrom(ArchiveBodyBuffer& other);

    bool IsValid() const { return valid_; }
    // Null when invalid; a non-null pointer for a valid empty buffer.
    const u8* Data() const;
    u8* MutableData();
    u32 Size() const;
    bool CopyTo(std::vector<u8>& out) const;

private:
    std::vector<u8> bytes_;
    bool valid_ = false;
};

}  // namespace DodoFormat
