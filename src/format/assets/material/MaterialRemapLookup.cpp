/*
 * Finds the replacement path for a material by scanning the table in order. The first matching
 * entry decides, by equal path or by containing folder, and later matches are not considered.
 */
#include "format/assets/material/MaterialRemapTable.h"

namespace DodoFormat {

namespace material_remap_detail {

bool EntryMatches(const MaterialRemapEntry& entry, std::string_view path)
{
    if (entry.materialPath == path) {
        return true;
    }
    const std::string& prefix = entry.materialPath;
    if (entry.matchesFolder != 1 || prefix.empty() || !path.starts_with(prefix)) {
        return false;
    }
    // The prefix must end at a folder boundary: A\Grass covers A\Grass\x but not A\GrassDry\x.
    return prefix.back() == '\\' || path.size() == prefix.size() || path[prefix.size()] == '\\';
}

}  // namespace material_remap_detail

std::optional<std::string> FindMaterialRemap(const MaterialRemapTable& table, std::string_view plainPath)
{
    for (const MaterialRemapEntry& entry : table) {
        if (!material_remap_detail::EntryMatches(entry, plainPath)) {
            continue;
        }
        // An incomplete entry ends the search, even if a later one would match.
        if (entry.folder.empty() || entry.name.empty()) {
            return std::nullopt;
        }
        std::string path = entry.folder;
        if (path.back() != '\\') {
            path += '\\';
        }
        path += entry.name;
        // The name may be stored with or without the extension: Dirt becomes Dirt.Material.Gbx.
        if (path.find(".Material.Gbx") == std::string::npos) {
            path += ".Material.Gbx";
        }
        return path;
    }
    return std::nullopt;
}

}  // namespace DodoFormat
