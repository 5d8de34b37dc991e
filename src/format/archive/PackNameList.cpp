/*
 * Joins the level names of a folder into one backslash-terminated path and hands the stored paths
 * out by index.
 */
#include "format/archive/PackNameList.h"

#include "format/archive/FixedName32.h"

#include <new>

namespace DodoFormat {

bool PackNameList::Add(const FixedName32& names, u32 depth)
{
    if (depth >= FixedName32::LevelCount || paths_.size() >= 0xFFFFFFFFu) {
        return false;
    }
    try {
        std::string path;
        for (u32 level = 0; level <= depth; ++level) {
            const std::string_view name = names.NameAt(level);
            if (name.empty()) {
                return false;
            }
            path.append(name);
            path.push_back('\\');
            // The limit counts the trailing backslash: 191 characters with it pass, 192 fail.
            if (path.size() > MaxPathLength) {
                return false;
            }
        }
        paths_.push_back(std::move(path));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool PackNameList::TryGet(u32 index, std::string_view& path) const
{
    if (index == 0) {
        if (paths_.empty()) {
            return false;
        }
        path = paths_.front();
        return true;
    }
    // Index 1 is paths_[0], the same entry as index 0; with three paths, 3 is the last valid index
    // and 4 fails.
    if (index - 1 >= paths_.size()) {
        return false;
    }
    // The view points into the stored string, so a later Add or Clear can invalidate it.
    path = paths_[index - 1];
    return true;
}

}  // namespace DodoFormat
