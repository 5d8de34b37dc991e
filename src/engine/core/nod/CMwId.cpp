/*
 * Builds, reads and orders identifiers that are invalid, a number or a name. The setters reset
 * whichever of number and text the new kind does not use; equality and ordering compare all three
 * fields and rely on this, since a leftover value would make equal identifiers differ.
 */
#include "engine/core/nod/CMwId.h"

#include "engine/core/string/CFastString.h"

#include <string>

CMwId CMwId::CreateFromLocalName(std::string_view text)
{
    CMwId id;
    id.SetLocalName(text);
    return id;
}

CMwId CMwId::CreateFromNumber(u32 number)
{
    CMwId id;
    id.SetNumber(number);
    return id;
}

void CMwId::SetInvalid()
{
    kind_ = EKind::Invalid;
    number_ = 0;
    name_.clear();
}

void CMwId::SetNumber(u32 number)
{
    kind_ = EKind::Number;
    number_ = number;
    name_.clear();
}

void CMwId::SetLocalName(std::string_view text)
{
    SetName(EKind::LocalName, text);
}

void CMwId::SetName(EKind kind, std::string_view text)
{
    // Invalid and Number hold no text, so passing either kind here gives an invalid identifier and
    // drops the text.
    if (kind < EKind::LocalName) {
        SetInvalid();
        return;
    }
    kind_ = kind;
    number_ = 0;
    name_.assign(text);
}

bool CMwId::TryGetNumber(u32& number) const
{
    // On failure the caller's variable keeps its old value.
    if (kind_ != EKind::Number) {
        return false;
    }
    number = number_;
    return true;
}

const char* CMwId::GetString() const
{
    return IsName() ? name_.c_str() : nullptr;
}

std::string_view CMwId::Name() const
{
    return IsName() ? std::string_view(name_) : std::string_view();
}

void CMwId::GetName(CFastString& out) const
{
    if (IsName()) {
        out.Assign(name_);
    } else if (kind_ == EKind::Number) {
        out.Assign(std::to_string(number_));
    } else {
        out.Clear();
    }
}

bool operator==(const CMwId& a, const CMwId& b)
{
    return a.kind_ == b.kind_ && a.number_ == b.number_ && a.name_ == b.name_;
}

std::strong_ordering operator<=>(const CMwId& a, const CMwId& b)
{
    // Kind decides first, so numbers sort before names; then 9 comes before 10 by value, and names
    // compare by their characters.
    if (const auto kind = a.kind_ <=> b.kind_; kind != 0) {
        return kind;
    }
    if (const auto number = a.number_ <=> b.number_; number != 0) {
        return number;
    }
    return a.name_.compare(b.name_) <=> 0;
}
