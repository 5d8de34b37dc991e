#pragma once

#include "engine/core/Types.h"

#include <span>
#include <string>

namespace vantorel::simulation {

// Writes a specialised device image to a new file for inspection. The name
// comes from the environment, so only a file that does not exist yet, inside
// the temporary directory or the working directory, is written; anything
// else is refused (false) and nothing is touched.
bool WriteCudaSpecializationDump(const std::string& path, std::span<const u8> image) noexcept;

}  // namespace vantorel::simulation
