#pragma once

#include "engine/core/Types.h"

#include <span>

namespace vantorel::simulation {

// The search kernels compiled for session linking, as the build carries
// them.
std::span<const u8> CudaCarriedSearchLtoIr() noexcept;

}  // namespace vantorel::simulation
