#pragma once

#include "engine/core/Types.h"

#include <string>

namespace vantorel::camera::detail {
struct EnvironmentConfig;
}

namespace DodoFormat {

// A camera file is a few kilobytes; the reader takes no more than this.
inline constexpr u64 MaxRaceCameraFileBytes = u64{1} << 20;

// Reads one race camera file of the game's camera pack, held in memory, into
// the settings of its profile. The file is not walked chunk by chunk: each
// chunk it needs is found by searching for its id after the reference table,
// and only the values it knows are taken, so the body must be stored
// uncompressed. On success exactly one of the config's race, race2 and race3
// is replaced and nothing else changes; on failure the config is untouched
// and the message, when given, says why. Throws only std::bad_alloc.
bool ParseRaceCameraGbx(const void* data, u64 size, vantorel::camera::detail::EnvironmentConfig* config,
                        std::string* message = nullptr);

}  // namespace DodoFormat
