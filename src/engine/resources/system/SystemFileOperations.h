#pragma once

#include "engine/core/Types.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

namespace dodo::platform {

// How a whole-file read ended.
enum class WholeFileRead : u8 {
    Read,
    // Missing, or not ours to open.
    OpenFailed,
    // A directory, FIFO, device or socket: never read, never waited on.
    NotRegularFile,
    // Larger than the caller takes; refused before anything is read.
    TooLarge,
    // The file changed size or a read failed.
    ReadFailed,
};

// "not a regular file", "larger than its format allows", ...; empty for Read.
const char* WholeFileReadReason(WholeFileRead result) noexcept;

// The native read-only file calls the engine's files sit on. Every call
// reports failure by its result; none throws.
class SystemFileOperations {
public:
    using Handle = int;
    static constexpr Handle InvalidHandle = -1;

    // InvalidHandle when the file cannot be opened or is not a regular file.
    // Opening never blocks, so a FIFO without a writer is refused at once.
    static Handle OpenForRead(const std::filesystem::path& path) noexcept;
    static bool Close(Handle handle) noexcept;
    static std::optional<u64> Size(Handle handle) noexcept;
    static bool Seek(Handle handle, u64 offset) noexcept;
    // Up to `count` bytes; fewer only at the end of the file.
    static std::optional<std::size_t> Read(Handle handle, void* buffer, std::size_t count) noexcept;

    // The whole file when it is a regular file of at most maximumSize bytes;
    // `bytes` is empty after a failure.
    static WholeFileRead ReadWholeFile(const std::filesystem::path& path, u64 maximumSize,
                                       std::vector<u8>& bytes) noexcept;
};

}  // namespace dodo::platform
