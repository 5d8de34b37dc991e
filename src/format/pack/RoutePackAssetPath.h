#pragma once

#include <cstddef>

namespace DodoFormat {

// Joins a folder path and a file name into a pack path. Folders of the
// environment's own assets get the environment (the pack's name) in front:
// "<environment>\<folder path><name>". The output is NUL-terminated; false
// when an input is missing, such a folder meets an empty environment, or the
// result does not fit. The inputs must not overlap the buffer.
bool RoutePackAssetPath(const char* folderPath, const char* name, const char* environment, char* buffer,
                        std::size_t capacity);

}  // namespace DodoFormat
