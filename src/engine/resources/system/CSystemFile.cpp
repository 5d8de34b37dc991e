/*
 * Owns one platform file handle: opening replaces the previous one, moving hands it over and
 * leaves the source closed, and ReadAt seeks before it reads.
 */
#include "engine/resources/system/CSystemFile.h"

#include <utility>

using CSystemFileOps = dodo::platform::SystemFileOperations;

CSystemFile::CSystemFile(CSystemFile&& other) noexcept : handle_(std::exchange(other.handle_, CSystemFileOps::InvalidHandle)) {}

CSystemFile& CSystemFile::operator=(CSystemFile&& other) noexcept
{
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, CSystemFileOps::InvalidHandle);
    }
    return *this;
}

bool CSystemFile::OpenForRead(const std::filesystem::path& path)
{
    Close();
    handle_ = CSystemFileOps::OpenForRead(path);
    return IsOpen();
}

void CSystemFile::Close()
{
    if (IsOpen()) {
        // The member is reset before the handle is closed, so a second Close does nothing.
        CSystemFileOps::Close(std::exchange(handle_, CSystemFileOps::InvalidHandle));
    }
}

std::optional<u64> CSystemFile::Size() const
{
    return CSystemFileOps::Size(handle_);
}

bool CSystemFile::ReadAt(u64 offset, void* buffer, std::size_t count)
{
    if (!CSystemFileOps::Seek(handle_, offset)) {
        return false;
    }
    const std::optional<std::size_t> got = CSystemFileOps::Read(handle_, buffer, count);
    // A short read fails: 10 bytes got out of 16 asked gives false.
    return got && *got == count;
}
