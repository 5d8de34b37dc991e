#pragma once

#include "engine/core/Types.h"

#include <compare>
#include <optional>
#include <string>
#include <string_view>

class CFastString;

// An engine identifier: invalid (the default), a number, or a name.
class CMwId {
public:
    enum class EKind : u8 {
        Invalid,
        Number,
        LocalName,
        TranslatedName,
        InternalName,
    };

    CMwId() = default;

    static CMwId CreateFromLocalName(std::string_view text);
    static CMwId CreateFromNumber(u32 number);

    void SetInvalid();
    void SetNumber(u32 number);
    void SetLocalName(std::string_view text);
    void SetName(EKind kind, std::string_view text);

    EKind Kind() const { return kind_; }
    bool IsInvalid() const { return kind_ == EKind::Invalid; }
    bool IsLocalName() const { return kind_ == EKind::LocalName; }
    bool IsName() const { return kind_ >= EKind::LocalName; }
    bool HasNumberName() const { return kind_ == EKind::Number; }

    // False when the identifier is not a number.
    bool TryGetNumber(u32& number) const;

    // The name text, or null when the identifier holds no name.
    const char* GetString() const;
    // The name text, or empty when the identifier holds no name.
    std::string_view Name() const;
    // The identifier as text: the name, the decimal number, or empty.
    void GetName(CFastString& out) const;

    friend bool operator==(const CMwId& a, const CMwId& b);
    friend std::strong_ordering operator<=>(const CMwId& a, const CMwId& b);

private:
    EKind kind_ = EKind::Invalid;
    u32 number_ = 0;
    std::string name_;
};
