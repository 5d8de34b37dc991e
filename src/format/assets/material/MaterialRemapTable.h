#pragma once

#include "engine/core/Types.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DodoFormat {

// A material that terrain modifiers replace, and what replaces it.
struct MaterialRemapEntry {
    // 1 when the reference to the replaced material names a folder.
    u32 matchesFolder = 0;
    std::string materialPath;
    std::string folder;
    std::string name;
};

using MaterialRemapTable = std::vector<MaterialRemapEntry>;

// The plain path of the replacement of a material, if the table has one.
std::optional<std::string> FindMaterialRemap(const MaterialRemapTable& table, std::string_view plainPath);

}  // namespace DodoFormat
