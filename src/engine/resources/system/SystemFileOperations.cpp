/*
 * Opens, reads and maps regular files through POSIX calls, turning each failure into a result
 * value instead of an exception. OpenForRead, ReadWholeFile and MapWholeFile all open through
 * OpenRegular, which refuses directories, FIFOs, devices and sockets. The two whole-file calls
 * then take the size from the open descriptor, check it against the caller's limit before
 * allocating or mapping, and close the descriptor before they return. A handle from OpenForRead
 * stays with the caller, who must close it; a mapping belongs to its MappedFile, which unmaps it.
 */
#include "engine/resources/system/SystemFileOperations.h"

#include "engine/resources/system/MappedFile.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dodo::platform {

namespace system_file_operations_detail {

enum class Opened : u8 { Regular, Failed, NotRegular };

// O_NONBLOCK keeps open() from waiting for a FIFO's writer; it is cleared
// again once the file is known to be regular.
Opened OpenRegular(const std::filesystem::path& path, SystemFileOperations::Handle& handle) noexcept
{
    do {
        // O_CLOEXEC keeps the descriptor out of programs started by exec, and O_NOCTTY stops a
        // terminal opened here from becoming the controlling one.
        handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (handle < 0 && errno == EINTR);
    if (handle < 0) {
        handle = SystemFileOperations::InvalidHandle;
        // Opening a socket fails with ENXIO, so that error is reported as a wrong kind of file,
        // not as a failed open.
        return errno == ENXIO ? Opened::NotRegular : Opened::Failed;
    }
    struct stat status {};
    const bool regular = ::fstat(handle, &status) == 0 && S_ISREG(status.st_mode);
    const int flags = regular ? ::fcntl(handle, F_GETFL) : -1;
    if (!regular || flags < 0 || ::fcntl(handle, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(handle);
        handle = SystemFileOperations::InvalidHandle;
        // Failed here means a regular file whose flags could not be read or set.
        return regular ? Opened::Failed : Opened::NotRegular;
    }
    return Opened::Regular;
}

}  // namespace system_file_operations_detail

const char* WholeFileReadReason(WholeFileRead result) noexcept
{
    switch (result) {
    case WholeFileRead::Read: return "";
    case WholeFileRead::OpenFailed: return "the file cannot be opened";
    case WholeFileRead::NotRegularFile: return "not a regular file";
    case WholeFileRead::TooLarge: return "larger than its format allows";
    case WholeFileRead::ReadFailed: return "the file could not be read whole";
    }
    return "the file could not be read whole";
}

SystemFileOperations::Handle SystemFileOperations::OpenForRead(const std::filesystem::path& path) noexcept
{
    Handle handle = InvalidHandle;
    // The result can be dropped because both failures leave handle at InvalidHandle.
    system_file_operations_detail::OpenRegular(path, handle);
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
    // An offset above the off_t maximum would not survive the cast below, so it is refused first.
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
    // One read() may return less than asked, so the loop goes on until count is met or the file
    // ends. With count 10, reads of 6 and then 0 bytes give a result of 6. An error gives nullopt
    // even when earlier reads succeeded.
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

WholeFileRead SystemFileOperations::ReadWholeFile(const std::filesystem::path& path, u64 maximumSize,
                                                 std::vector<u8>& bytes) noexcept
{
    using system_file_operations_detail::Opened;
    bytes.clear();
    Handle handle = InvalidHandle;
    switch (system_file_operations_detail::OpenRegular(path, handle)) {
    case Opened::Regular: break;
    case Opened::Failed: return WholeFileRead::OpenFailed;
    case Opened::NotRegular: return WholeFileRead::NotRegularFile;
    }
    WholeFileRead result = WholeFileRead::ReadFailed;
    const std::optional<u64> size = Size(handle);
    // The max_size() test keeps resize() from throwing length_error, which the handler below does
    // not catch.
    if (size && (*size > maximumSize || *size > bytes.max_size())) {
        result = WholeFileRead::TooLarge;
    } else if (size) {
        try {
            bytes.resize(static_cast<std::size_t>(*size));
            const std::optional<std::size_t> got = Read(handle, bytes.data(), bytes.size());
            // A file that shrank or grew while being read is refused.
            unsigned char extra = 0;
            // The one-byte probe must hit the end of the file. For a size of 100, getting 90 bytes
            // fails the count, and a 101st byte fails the probe.
            if (got && *got == bytes.size() && Read(handle, &extra, 1) == std::optional<std::size_t>(0)) {
                result = WholeFileRead::Read;
            }
        } catch (const std::bad_alloc&) {
            result = WholeFileRead::ReadFailed;
        }
    }
    Close(handle);
    if (result != WholeFileRead::Read) {
        // clear() alone keeps the capacity, so shrink_to_fit() asks for a possibly large buffer to
        // be released.
        bytes.clear();
        bytes.shrink_to_fit();
    }
    return result;
}

MappedFile::MappedFile(MappedFile&& other) noexcept : data_(other.data_), size_(other.size_)
{
    // The source must forget the pages, or both destructors would unmap the same range.
    other.data_ = nullptr;
    other.size_ = 0;
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept
{
    if (this != &other) {
        Reset();
        data_ = other.data_;
        size_ = other.size_;
        other.data_ = nullptr;
        other.size_ = 0;
    }
    return *this;
}

MappedFile::~MappedFile()
{
    Reset();
}

void MappedFile::Reset() noexcept
{
    if (data_ != nullptr) {
        ::munmap(data_, size_);
    }
    data_ = nullptr;
    size_ = 0;
}

WholeFileRead MapWholeFile(const std::filesystem::path& path, u64 maximumSize, MappedFile& file) noexcept
{
    using system_file_operations_detail::Opened;
    // Dropping the old mapping before anything can fail leaves file empty on every error path.
    file.Reset();
    SystemFileOperations::Handle handle = SystemFileOperations::InvalidHandle;
    switch (system_file_operations_detail::OpenRegular(path, handle)) {
    case Opened::Regular: break;
    case Opened::Failed: return WholeFileRead::OpenFailed;
    case Opened::NotRegular: return WholeFileRead::NotRegularFile;
    }
    WholeFileRead result = WholeFileRead::ReadFailed;
    const std::optional<u64> size = SystemFileOperations::Size(handle);
    if (size && (*size > maximumSize || *size > std::numeric_limits<std::size_t>::max())) {
        result = WholeFileRead::TooLarge;
    } else if (size && *size == 0) {
        // mmap() rejects a zero length, so an empty file succeeds here with null data and size 0.
        result = WholeFileRead::Read;
    } else if (size) {
        void* mapped = ::mmap(nullptr, static_cast<std::size_t>(*size), PROT_READ, MAP_PRIVATE, handle, 0);
        if (mapped != MAP_FAILED) {
            file.data_ = static_cast<u8*>(mapped);
            file.size_ = static_cast<std::size_t>(*size);
            result = WholeFileRead::Read;
        }
    }
    // The mapping outlives the descriptor.
    SystemFileOperations::Close(handle);
    return result;
}

}  // namespace dodo::platform
