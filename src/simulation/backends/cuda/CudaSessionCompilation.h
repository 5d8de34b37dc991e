#pragma once

#include "engine/core/Types.h"

#include <span>
#include <string>
#include <vector>

namespace vantorel::simulation {

// Compiles a session's facts to relocatable LTO-IR with the search kernels'
// floating-point rules (no contraction, correctly rounded division and square
// root, denormals kept). False with the compiler's text and log otherwise.
bool CompileCudaSessionFacts(const std::string& source, std::vector<u8>& ltoIr, std::string& diagnostic) noexcept;

// Links the carried search LTO-IR with a session's LTO-IR into device code for
// one architecture ("-arch=sm_75"), keeping only the search kernel.
bool LinkCudaSessionImage(const std::string& architectureOption, std::span<const u8> searchLtoIr,
                          std::span<const u8> sessionLtoIr, std::vector<u8>& image, std::string& diagnostic) noexcept;

}  // namespace vantorel::simulation
