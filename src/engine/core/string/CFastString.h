/*
 * Wraps std::string as the engine's text type, taking and handing out views and bytes without any
 * encoding step. Each instance owns its characters, so copies are independent.
 */
#pragma once

#include "engine/core/Types.h"

#include <compare>
#include <string>
#include <string_view>

// The engine's owned narrow string; GetChars is always NUL-terminated.
class CFastString {
public:
    CFastString() = default;
    explicit CFastString(std::string_view text) : text_(text) {}
    // A null pointer gives the empty string.
    explicit CFastString(const char* text) : text_(text != nullptr ? text : "") {}

    // The pointer holds until the string is next changed or destroyed.
    const char* GetChars() const { return text_.c_str(); }
    // Counts bytes, so an embedded NUL is included although C-style readers of GetChars stop
    // there.
    u32 GetLength() const { return static_cast<u32>(text_.size()); }
    bool IsEmpty() const { return text_.empty(); }
    std::string_view View() const { return text_; }

    void Assign(std::string_view text) { text_.assign(text); }
    void Clear() { text_.clear(); }
    void Append(std::string_view text) { text_.append(text); }

    friend bool operator==(const CFastString&, const CFastString&) = default;
    // Orders by character value, not by locale.
    friend std::strong_ordering operator<=>(const CFastString& a, const CFastString& b)
    {
        return a.text_.compare(b.text_) <=> 0;
    }
    friend bool operator==(const CFastString& a, std::string_view b) { return a.text_ == b; }

private:
    std::string text_;
};
