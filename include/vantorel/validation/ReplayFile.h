#pragma once

#include "vantorel/validation/ValidationError.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vantorel {

// The whole file as bytes, unchecked (decoding is the load's job); a
// failure carries the identity and says why. Throws nothing.
Result<std::vector<std::uint8_t>> ReadReplayFile(std::string_view path, const ReplayIdentity& identity) noexcept;

}  // namespace vantorel
