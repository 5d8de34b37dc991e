#include "engine/resources/system/SystemFileOperations.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace dodo::platform {

SystemFileOperations::Handle SystemFileOperations::OpenForRead(const std::filesystem::path& path) noexcept
{
    Handle handle = InvalidHandle;
    do {
        handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (handle < 0 && errno == EINTR);
    if (handle < 0) {
        return InvalidHandle;
    }
    struct stat status {};
    if (::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(handle);
        return InvalidHandle;
    }
    return handle;
}

bool SystemFileOperations::Close(Handle handle) noexcept
{
    return handle >= 0 && ::close(handle) == 0;
}

std::optional<u64> SystemFileOperations::Size(Handle handle) noexcept
{
    struct stat status {};
    if (handle < 0 || ::fstat(handle, &status) != 0 || status.st_size < 0) {
        return std::nullopt;
    }
    return static_cast<u64>(status.st_size);
}

bool SystemFileOperations::Seek(Handle handle, u64 offset) noexcept
{
    if (handle < 0 || offset > static_cast<u64>(std::numeric_limits<off_t>::max())) {
        return false;
    }
    return ::lseek(handle, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

std::optional<std::size_t> SystemFileOperations::Read(Handle handle, void* buffer, std::size_t count) noexcept
{
    if (handle < 0 || (buffer == nullptr && count != 0)) {
        return std::nullopt;
    }
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(handle, bytes + done, count - done);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

bool SystemFileOperations::ReadWholeFile(const std::filesystem::path& path, std::vector<u8>& bytes) noexcept
{
    bytes.clear();
    const Handle handle = OpenForRead(path);
    if (handle == InvalidHandle) {
        return false;
    }
    bool ok = false;
    const std::optional<u64> size = Size(handle);
    if (size && *size <= bytes.max_size()) {
        try {
            bytes.resize(static_cast<std::size_t>(*size));
            const std::optional<std::size_t> got = Read(handle, bytes.data(), bytes.size());
            // A file that shrank or grew while being read is refused.
            unsigned char extra = 0;
            ok = got && *got == bytes.size() && Read(handle, &extra, 1) == std::optional<std::size_t>(0);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    Close(handle);
    if (!ok) {
        bytes.clear();
        bytes.shrink_to_fit();
    }
    return ok;
}

}  // namespace dodo::platform
