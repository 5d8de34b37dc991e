/*
 * Checks which paths the image dump agrees to write: a new file in the temporary folder or, by
 * relative path, in the working folder, but not an existing file, a link or a path elsewhere.
 */
#include "simulation/backends/cuda/CudaSpecializationDump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace cuda_specialization_dump_test {

using namespace vantorel::simulation;
namespace fs = std::filesystem;

// The process id keeps test processes running side by side apart. The destructor removes the
// folder even when an ASSERT leaves the test early.
struct TemporaryFolder {
    fs::path path = fs::temp_directory_path() / ("quenwick-dump-test-" + std::to_string(::getpid()));
    TemporaryFolder() { fs::create_directories(path); }
    ~TemporaryFolder() { fs::remove_all(path); }
};

std::string Contents(const fs::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

TEST(CudaSpecializationDump, ANewFileInTheTemporaryFolderReceivesTheImage)
{
    TemporaryFolder folder;
    const std::vector<u8> image{0x7F, 'E', 'L', 'F', 0, 1};
    const fs::path file = folder.path / "image.cubin";
    ASSERT_TRUE(WriteCudaSpecializationDump(file.string(), image));
    // The length is given because the image contains a zero byte, which would otherwise end the
    // string. The literal is split after \x7F because E is a hexadecimal digit and would be read
    // as part of the escape.
    EXPECT_EQ(Contents(file), std::string("\x7F" "ELF\0\1", 6));
}

TEST(CudaSpecializationDump, AnExistingFileOrALinkIsNeverWritten)
{
    TemporaryFolder folder;
    const fs::path file = folder.path / "kept.txt";
    std::ofstream(file) << "keep me";
    const std::vector<u8> image{1, 2, 3};
    EXPECT_FALSE(WriteCudaSpecializationDump(file.string(), image));
    EXPECT_EQ(Contents(file), "keep me");

    const fs::path link = folder.path / "link.cubin";
    fs::create_symlink(file, link);
    EXPECT_FALSE(WriteCudaSpecializationDump(link.string(), image));
    EXPECT_EQ(Contents(file), "keep me");
}

TEST(CudaSpecializationDump, PathsOutsideTheTemporaryAndWorkingFoldersAreRefused)
{
    TemporaryFolder folder;
    const std::vector<u8> image{1};
    const fs::path working = fs::current_path();
    fs::current_path(folder.path);
    const bool outside = WriteCudaSpecializationDump("/proc/quenwick-dump", image);
    const bool missingFolder = WriteCudaSpecializationDump((folder.path / "no/such/image").string(), image);
    const bool empty = WriteCudaSpecializationDump("", image);
    const bool relative = WriteCudaSpecializationDump("relative.cubin", image);
    // The folder is left again before any check runs and before TemporaryFolder removes it; hence
    // the results are kept in variables first.
    fs::current_path(working);
    EXPECT_FALSE(outside);
    EXPECT_FALSE(missingFolder);
    EXPECT_FALSE(empty);
    EXPECT_TRUE(relative);
    EXPECT_TRUE(fs::exists(folder.path / "relative.cubin"));
}

}  // namespace cuda_specialization_dump_test
