#pragma once

#include "vantorel/validation/ValidationError.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace quenwick::debug_worker {

// The whole file as bytes, unchecked; a failure carries the identity and one
// of the texts "replay path is empty", "could not open replay file",
// "invalid replay file length", "could not read complete replay file",
// "allocation failed while reading replay" or "unexpected failure while
// reading replay". Throws nothing.
vantorel::Result<std::vector<std::uint8_t>> ReadReplayFile(std::string_view path,
                                                           const vantorel::ReplayIdentity& identity) noexcept;

}  // namespace quenwick::debug_worker
