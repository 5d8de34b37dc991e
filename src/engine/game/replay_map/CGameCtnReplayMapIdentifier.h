/*
 * Wraps a name so that it has its own type; comparison is exact, case included, and an empty
 * string counts as having no name.
 */
#pragma once

#include <string>
#include <string_view>

// A name as a replay's map spells it (block, collection, author...).
class CGameCtnReplayMapIdentifier {
public:
    CGameCtnReplayMapIdentifier() = default;
    // Explicit, so a plain string never becomes an identifier by implicit conversion.
    explicit CGameCtnReplayMapIdentifier(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    bool HasName() const { return !name_.empty(); }
    bool NameEquals(std::string_view text) const { return name_ == text; }

    friend bool operator==(const CGameCtnReplayMapIdentifier&, const CGameCtnReplayMapIdentifier&) = default;

private:
    std::string name_;
};
