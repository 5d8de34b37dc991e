#pragma once

#include "engine/core/Types.h"

#include <utility>
#include <vector>

// The engine's owned, ordered buffer; the underlying list is open to callers
// that need the whole vector interface.
template <typename T>
class CFastBuffer {
public:
    CFastBuffer() = default;
    explicit CFastBuffer(std::vector<T> values) : values_(std::move(values)) {}

    const std::vector<T>& Values() const { return values_; }
    std::vector<T>& Values() { return values_; }

    void Reserve(u32 count) { values_.reserve(count); }
    u32 Size() const { return static_cast<u32>(values_.size()); }
    bool Empty() const { return values_.empty(); }
    void Clear() { values_.clear(); }

    void Add(const T& value) { values_.push_back(value); }
    void Add(T&& value) { values_.push_back(std::move(value)); }

    // Unchecked, like the vector's own operator.
    T& operator[](u32 index) { return values_[index]; }
    const T& operator[](u32 index) const { return values_[index]; }

    auto begin() { return values_.begin(); }
    auto end() { return values_.end(); }
    auto begin() const { return values_.begin(); }
    auto end() const { return values_.end(); }

    friend bool operator==(const CFastBuffer&, const CFastBuffer&) = default;

private:
    std::vector<T> values_;
};
