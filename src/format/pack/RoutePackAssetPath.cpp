/*
 * Builds a pack path from a folder and a file name, and puts the environment first when the folder
 * starts with one of a fixed set of prefixes. All checks come before the first write, so a false
 * result leaves the buffer as it was.
 */
#include "format/pack/RoutePackAssetPath.h"

#include <array>
#include <cstring>
#include <string_view>

namespace DodoFormat {

namespace route_pack_asset_path_detail {

// "ConstructionDecoration" has no closing backslash, so it also matches longer folder names that
// begin with it.
constexpr std::array<std::string_view, 8> RoutedFolderPrefixes = {
    "ConstructionBlockInfo\\", "ConstructionDecoration", "ConstructionZone\\", "DecoSolid\\",
    "Media\\",                 "Mobil\\",                "VuvovUduroZezudarAdev\\", "ZirezOvoriZone\\",
};

}  // namespace route_pack_asset_path_detail

bool RoutePackAssetPath(const char* folderPath, const char* name, const char* environment, char* buffer,
                        std::size_t capacity)
{
    if (folderPath == nullptr || name == nullptr || buffer == nullptr || capacity == 0) {
        return false;
    }
    const std::string_view folder(folderPath);
    const std::string_view file(name);
    bool routed = false;
    for (std::string_view prefix : route_pack_asset_path_detail::RoutedFolderPrefixes) {
        if (folder.substr(0, prefix.size()) == prefix) {
            routed = true;
            break;
        }
    }
    std::string_view root;
    if (routed) {
        if (environment == nullptr || environment[0] == '\0') {
            return false;
        }
        root = environment;
    }
    // The length leaves out the terminator: "Env", "Media\" and "a.gbx" give 3 + 1 + 6 + 5 = 15
    // and need a capacity of at least 16.
    const std::size_t length = (routed ? root.size() + 1 : 0) + folder.size() + file.size();
    if (length >= capacity) {
        return false;
    }
    char* out = buffer;
    if (routed) {
        std::memcpy(out, root.data(), root.size());
        out += root.size();
        *out++ = '\\';
    }
    std::memcpy(out, folder.data(), folder.size());
    out += folder.size();
    std::memcpy(out, file.data(), file.size());
    buffer[length] = '\0';
    return true;
}

}  // namespace DodoFormat
