#pragma once

#include "engine/core/Types.h"
#include "engine/resources/system/SystemFileOperations.h"

#include <filesystem>
#include <optional>

// An open native file, closed when the object goes.
class CSystemFile {
public:
    CSystemFile() = default;
    ~CSystemFile() { Close(); }
    CSystemFile(const CSystemFile&) = delete;
    CSystemFile& operator=(const CSystemFile&) = delete;
    CSystemFile(CSystemFile&& other) noexcept;
    CSystemFile& operator=(CSystemFile&& other) noexcept;

    // Closes any file held first.
    bool OpenForRead(const std::filesystem::path& path);
    void Close();
    bool IsOpen() const { return handle_ != dodo::platform::SystemFileOperations::InvalidHandle; }

    std::optional<u64> Size() const;
    // Reads exactly `count` bytes at `offset`; false on any shortfall.
    bool ReadAt(u64 offset, void* buffer, std::size_t count);

private:
    dodo::platform::SystemFileOperations::Handle handle_ = dodo::platform::SystemFileOperations::InvalidHandle;
};
