#pragma once

#include "engine/core/Types.h"

#include <cstddef>
#include <string>

namespace vantorel::simulation {

#if VANTOREL_WITH_CUDA
// Copies an image into fresh device memory at *deviceAddress and waits for
// the device; milliseconds, when given, receives the time it took. On
// failure nothing stays allocated, the slot is null and diagnostic says why.
// Used for the scene and the static configuration alike.
bool UploadCudaSceneBytes(const void* bytes, std::size_t size, void** deviceAddress, double* milliseconds,
                          std::string* diagnostic) noexcept;
// Frees what an upload made; nothing for null.
void ReleaseCudaSceneBytes(void* deviceAddress) noexcept;
#endif

}  // namespace vantorel::simulation
