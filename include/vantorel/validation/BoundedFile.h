#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vantorel {

// How a bounded whole-file read ended.
enum class BoundedFileRead : std::uint8_t {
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

// A file a program is handed whole, such as an input script: read only when
// it is a regular file of at most maximumBytes; `bytes` is empty after a
// failure. Throws nothing.
BoundedFileRead ReadBoundedFile(std::string_view path, std::uint64_t maximumBytes,
                                std::vector<std::uint8_t>& bytes) noexcept;

// "not a regular file", "larger than its format allows", ...; empty for Read.
const char* BoundedFileReadReason(BoundedFileRead result) noexcept;

}  // namespace vantorel
