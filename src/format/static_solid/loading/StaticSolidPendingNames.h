#pragma once

#include "engine/core/Types.h"

#include <string>
#include <string_view>
#include <vector>

namespace DodoFormat {

struct StaticSolidPendingName {
    std::string fileName;
    // Expected names are counted when missing and, when they cannot be
    // parsed, must at least be of the class their entry declares.
    bool expected = false;
};

// The file names an archive load still has to read, in order and without
// duplicates. The list only grows during a load; names added while it is
// read are read in the same pass.
class StaticSolidPendingNames {
public:
    static constexpr u32 MaxNameLength = 191;

    // An empty name or one already listed changes nothing and succeeds;
    // false for a name longer than MaxNameLength or when memory runs out.
    bool Add(std::string_view name, bool expected);
    bool AddExpected(std::string_view name) { return Add(name, true); }
    bool AddOptional(std::string_view name) { return Add(name, false); }

    bool Contains(std::string_view name) const;
    u32 Count() const { return static_cast<u32>(names_.size()); }
    const StaticSolidPendingName& At(u32 index) const { return names_[index]; }
    const std::vector<StaticSolidPendingName>& Names() const { return names_; }

private:
    std::vector<StaticSolidPendingName> names_;
};

}  // namespace DodoFormat
