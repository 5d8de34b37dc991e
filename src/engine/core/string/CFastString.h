#pragma once

#include "engine/core/Types.h"

#include <string>
#include <string_view>

// The engine's owned narrow string.
class CFastString {
public:
    CFastString() = default;
    explicit CFastString(std::string_view text) : text_(text) {}

    const char* GetChars() const { return text_.c_str(); }
    u32 GetLength() const { return static_cast<u32>(text_.size()); }
    bool IsEmpty() const { return text_.empty(); }
    std::string_view View() const { return text_; }

    friend bool operator==(const CFastString&, const CFastString&) = default;

private:
    std::string text_;
};
