#pragma once

#include "engine/core/Types.h"
#include "engine/resources/system/SystemFileOperations.h"

#include <cstddef>
#include <filesystem>

namespace dodo::platform {

// A regular file mapped read-only. Its pages are read when first touched,
// so a large pack costs what its readers take of it, not its size.
class MappedFile {
public:
    MappedFile() noexcept = default;
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    const u8* data() const noexcept { return data_; }
    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }

    // As SystemFileOperations::ReadWholeFile, but mapped instead of read; an
    // empty file maps to no bytes. `file` is empty after a failure.
    friend WholeFileRead MapWholeFile(const std::filesystem::path& path, u64 maximumSize, MappedFile& file) noexcept;

private:
    void Reset() noexcept;

    u8* data_ = nullptr;
    std::size_t size_ = 0;
};

WholeFileRead MapWholeFile(const std::filesystem::path& path, u64 maximumSize, MappedFile& file) noexcept;

}  // namespace dodo::platform
