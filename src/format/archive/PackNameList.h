#pragma once

#include "engine/core/Types.h"

#include <string>
#include <string_view>
#include <vector>

namespace DodoFormat {

class FixedName32;

// The folder paths of a reference table in reading order, each ending in "\".
class PackNameList {
public:
    // Longest joined path, in characters.
    static constexpr u32 MaxPathLength = 191;

    // Appends the names of levels 0 to depth, each followed by "\". False when
    // a level is empty, the path is too long, the list is full or memory runs out.
    bool Add(const FixedName32& names, u32 depth);

    // Folder indices count from 1; index 0 names the first folder when there is one.
    bool TryGet(u32 index, std::string_view& path) const;

    u32 Size() const { return static_cast<u32>(paths_.size()); }
    bool IsEmpty() const { return paths_.empty(); }
    const std::vector<std::string>& Paths() const { return paths_; }
    void Clear() { paths_.clear(); }

private:
    std::vector<std::string> paths_;
};

}  // namespace DodoFormat
