#pragma once

#include "engine/core/Types.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

namespace dodo::platform {

// The native read-only file calls the engine's files sit on. Every call
// reports failure by its result; none throws.
class SystemFileOperations {
public:
    using Handle = int;
    static constexpr Handle InvalidHandle = -1;

    // InvalidHandle when the file cannot be opened or is not a regular file.
    static Handle OpenForRead(const std::filesystem::path& path) noexcept;
    static bool Close(Handle handle) noexcept;
    static std::optional<u64> Size(Handle handle) noexcept;
    static bool Seek(Handle handle, u64 offset) noexcept;
    // Up to `count` bytes; fewer only at the end of the file.
    static std::optional<std::size_t> Read(Handle handle, void* buffer, std::size_t count) noexcept;

    // The whole file; `bytes` is empty after a failure.
    static bool ReadWholeFile(const std::filesystem::path& path, std::vector<u8>& bytes) noexcept;
};

}  // namespace dodo::platform
