/*
 * Writes a device image to a new file, with the path checked before anything is opened. Allowed
 * resolves the parent folder and asks Inside whether it lies under the temporary or the working
 * directory; Write then creates the file and loops until the whole image is out or a write fails.
 */
#include "simulation/backends/cuda/CudaSpecializationDump.h"

#include "engine/core/errors/NeverThrowing.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace vantorel::simulation {

namespace cuda_specialization_dump_detail {

namespace fs = std::filesystem;

bool Inside(const fs::path& folder, const fs::path& root)
{
    std::error_code error;
    const fs::path canonicalRoot = fs::canonical(root, error);
    if (error) {
        return false;
    }
    // Whole path components are compared, so /tmp/a lies inside /tmp and /tmpa does not; a folder
    // equal to the root counts as inside.
    const auto [rootEnd, folderAt] =
        std::mismatch(canonicalRoot.begin(), canonicalRoot.end(), folder.begin(), folder.end());
    static_cast<void>(folderAt);
    return rootEnd == canonicalRoot.end();
}

bool Allowed(const std::string& path)
{
    if (path.empty()) {
        return false;
    }
    const fs::path file(path);
    if (!file.has_filename() || file.filename() == "." || file.filename() == "..") {
        return false;
    }
    std::error_code error;
    // Resolves links and .. in the parent, which must exist; the last component is left to
    // O_NOFOLLOW and O_EXCL at the open.
    const fs::path parent = fs::canonical(fs::absolute(file, error).parent_path(), error);
    if (error) {
        return false;
    }
    const fs::path temporary = fs::temp_directory_path(error);
    if (!error && Inside(parent, temporary)) {
        return true;
    }
    const fs::path working = fs::current_path(error);
    return !error && Inside(parent, working);
}

bool Write(const std::string& path, std::span<const u8> image)
{
    if (!Allowed(path)) {
        return false;
    }
    // A new file only: never over an existing file or through a link.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return false;
    }
    std::size_t written = 0;
    bool good = true;
    while (written < image.size()) {
        // write may take fewer bytes than asked, so each round continues after those already
        // written.
        const ssize_t step = ::write(descriptor, image.data() + written, image.size() - written);
        if (step <= 0) {
            good = false;
            break;
        }
        written += static_cast<std::size_t>(step);
    }
    // close stands first so that it is called after a failed write too.
    return ::close(descriptor) == 0 && good;
}

}  // namespace cuda_specialization_dump_detail

bool WriteCudaSpecializationDump(const std::string& path, std::span<const u8> image) noexcept
{
    return NeverThrowing([&] { return cuda_specialization_dump_detail::Write(path, image); });
}

}  // namespace vantorel::simulation
