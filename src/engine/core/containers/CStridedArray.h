#pragma once

#include "engine/core/Types.h"

// A non-owning view of contiguous values; unbound by default. The accessors
// answer false instead of reading past the view.
template <typename Value>
class CStridedArray {
public:
    CStridedArray() = default;
    CStridedArray(Value* data, u32 count) { Bind(data, count); }

    void Bind(Value* data, u32 count)
    {
        data_ = data;
        count_ = count;
        bound_ = true;
    }

    void Unbind()
    {
        data_ = nullptr;
        count_ = 0;
        bound_ = false;
    }

    bool IsBound() const { return bound_; }
    u32 Count() const { return count_; }
    Value* Data() const { return data_; }

    bool GetAt(u32 index, Value& out) const
    {
        if (!CanAccess(index)) {
            return false;
        }
        out = data_[index];
        return true;
    }

    bool SetAt(u32 index, const Value& value) const
    {
        if (!CanAccess(index)) {
            return false;
        }
        data_[index] = value;
        return true;
    }

private:
    bool CanAccess(u32 index) const { return bound_ && data_ != nullptr && index < count_; }

    Value* data_ = nullptr;
    u32 count_ = 0;
    bool bound_ = false;
};

// The byte form is a typed view over a vertex attribute; it is defined with
// the vertex attribute views. Declared here so the generic form above is
// never used for it.
template <>
class CStridedArray<unsigned char>;
