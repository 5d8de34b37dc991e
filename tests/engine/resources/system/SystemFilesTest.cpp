/*
 * Exercises file access on real files in a temporary folder, then the in-memory folder tree that
 * names fids. Whole-file reads and mappings take a size limit and return a result code; on failure
 * the output ends up empty, and pipes, devices and folders are refused. CSystemFile instead keeps
 * one file open and reads exact ranges from it. The last test builds nested folders and checks
 * what a file still knows once the tree is gone.
 */
#include "engine/resources/system/CSystemFids.h"
#include "engine/resources/system/CSystemFile.h"
#include "engine/resources/system/MappedFile.h"
#include "engine/resources/system/SystemFileOperations.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace system_files_test {

using dodo::platform::MappedFile;
using dodo::platform::SystemFileOperations;
using dodo::platform::WholeFileRead;
using dodo::platform::WholeFileReadReason;

// Creates its folder on construction and removes it with its content on destruction. The name
// depends on the process id alone, so two live objects in one process would share a folder; the
// tests here hold one at a time.
class TempDir {
public:
    TempDir()
    {
        path_ = std::filesystem::temp_directory_path() / ("foundation-files-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir()
    {
        // Taking the error code keeps remove_all from throwing its filesystem error out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::filesystem::path Write(const std::string& name, const std::vector<u8>& bytes) const
    {
        const std::filesystem::path file = path_ / name;
        // The stream closes when the function returns, so the bytes are written out before the
        // caller opens the returned path.
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return file;
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

constexpr u64 kAnySize = UINT64_MAX;

TEST(SystemFileOperations, ReadsAWholeFileUpToTheCallersBound)
{
    const TempDir dir;
    const std::vector<u8> content = {0x47, 0x42, 0x58, 0x00, 0xFF, 0x10};
    std::vector<u8> bytes;
    ASSERT_EQ(SystemFileOperations::ReadWholeFile(dir.Write("a.bin", content), kAnySize, bytes), WholeFileRead::Read);
    EXPECT_EQ(bytes, content);
    // The limit is inclusive: a file of exactly six bytes passes a limit of six.
    ASSERT_EQ(SystemFileOperations::ReadWholeFile(dir.Path() / "a.bin", content.size(), bytes), WholeFileRead::Read);
    EXPECT_EQ(bytes, content);

    // An empty file is a successful read even with a limit of 0, and it replaces the six bytes
    // left in the vector.
    ASSERT_EQ(SystemFileOperations::ReadWholeFile(dir.Write("empty.bin", {}), 0, bytes), WholeFileRead::Read);
    EXPECT_TRUE(bytes.empty());
}

TEST(SystemFileOperations, AMappedFileHoldsItsBytesPastItsMove)
{
    const TempDir dir;
    const std::vector<u8> content = {0x47, 0x42, 0x58, 0x00, 0xFF, 0x10};
    MappedFile mapped;
    ASSERT_EQ(dodo::platform::MapWholeFile(dir.Write("a.bin", content), content.size(), mapped),
              WholeFileRead::Read);
    MappedFile moved = std::move(mapped);
    // The move hands over the mapping and leaves the source empty, so the bytes have one owner.
    EXPECT_TRUE(mapped.empty());
    ASSERT_EQ(moved.size(), content.size());
    EXPECT_EQ(std::vector<u8>(moved.data(), moved.data() + moved.size()), content);
    // Maps into an object that already holds a mapping; the empty result must replace the old
    // content.
    ASSERT_EQ(dodo::platform::MapWholeFile(dir.Write("empty.bin", {}), 0, moved), WholeFileRead::Read);
    EXPECT_TRUE(moved.empty());
}

TEST(SystemFileOperations, FailuresLeaveNoBytesAndSayWhy)
{
    const TempDir dir;
    const std::filesystem::path fifo = dir.Path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A sparse file: its size costs nothing, and it is never read.
    const std::filesystem::path large = dir.Write("large.bin", {});
    std::filesystem::resize_file(large, u64{1} << 40);
    const std::filesystem::path mappedBefore = dir.Write("before.bin", {1, 2});
    // Pairs paths with limits. The last two rows are one byte over: seven bytes against 6, and
    // 2^40 bytes against 2^40 - 1.
    const struct {
        std::filesystem::path path;
        u64 maximumSize;
        WholeFileRead expected;
    } cases[] = {
        {fifo, kAnySize, WholeFileRead::NotRegularFile},
        {dir.Path() / "missing.bin", kAnySize, WholeFileRead::OpenFailed},
        {dir.Path(), kAnySize, WholeFileRead::NotRegularFile},
        {"/dev/zero", kAnySize, WholeFileRead::NotRegularFile},
        {dir.Write("seven.bin", std::vector<u8>(7, 1)), 6, WholeFileRead::TooLarge},
        {large, (u64{1} << 40) - 1, WholeFileRead::TooLarge},
    };
    for (const auto& c : cases) {
        // Starts with stale bytes, so the check for an empty vector proves that a failed read
        // clears the output.
        std::vector<u8> bytes = {1, 2, 3};
        EXPECT_EQ(SystemFileOperations::ReadWholeFile(c.path, c.maximumSize, bytes), c.expected) << c.path;
        EXPECT_TRUE(bytes.empty()) << c.path;
        EXPECT_STRNE(WholeFileReadReason(c.expected), "") << c.path;
        // A failure also lets go of what was mapped before.
        MappedFile mapped;
        ASSERT_EQ(dodo::platform::MapWholeFile(mappedBefore, kAnySize, mapped), WholeFileRead::Read);
        EXPECT_EQ(dodo::platform::MapWholeFile(c.path, c.maximumSize, mapped), c.expected) << c.path;
        EXPECT_TRUE(mapped.empty()) << c.path;
    }
    EXPECT_EQ(SystemFileOperations::OpenForRead(dir.Path()), SystemFileOperations::InvalidHandle);
    std::vector<u8> bytes;
    // The length is 0, so the failure can come only from the invalid handle, not from missing
    // data.
    EXPECT_FALSE(SystemFileOperations::Read(SystemFileOperations::InvalidHandle, bytes.data(), 0));
    EXPECT_FALSE(SystemFileOperations::Size(SystemFileOperations::InvalidHandle));
}

TEST(SystemFileOperations, AFifoWithoutAWriterIsRefusedAtOnce)
{
    const TempDir dir;
    const std::filesystem::path fifo = dir.Path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::vector<u8> bytes;
    // Runs on another thread because opening a pipe for reading can block until a writer appears,
    // which would hang the test itself.
    auto read = std::async(std::launch::async, [&] {
        return std::pair(SystemFileOperations::ReadWholeFile(fifo, kAnySize, bytes),
                         SystemFileOperations::OpenForRead(fifo));
    });
    // A future from std::async waits for its task when destroyed, so reporting the timeout is not
    // enough. The loop opens the pipe for writing twice, once for each of the two calls that may
    // be waiting.
    if (read.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
        ADD_FAILURE() << "the read waits for a writer";
        // A writer lets it go, so the test ends.
        for (int i = 0; i < 2; ++i) {
            ::close(::open(fifo.c_str(), O_WRONLY));
        }
    }
    const auto [result, handle] = read.get();
    EXPECT_EQ(result, WholeFileRead::NotRegularFile);
    EXPECT_EQ(handle, SystemFileOperations::InvalidHandle);
    EXPECT_TRUE(bytes.empty());
}

TEST(CSystemFile, ReadAtWantsEveryByte)
{
    const TempDir dir;
    const auto path = dir.Write("b.bin", {10, 11, 12, 13, 14});
    CSystemFile file;
    EXPECT_FALSE(file.IsOpen());
    ASSERT_TRUE(file.OpenForRead(path));
    EXPECT_EQ(file.Size(), std::optional<u64>(5));

    u8 buffer[3] = {};
    ASSERT_TRUE(file.ReadAt(2, buffer, 3));
    EXPECT_EQ(std::vector<u8>(buffer, buffer + 3), (std::vector<u8>{12, 13, 14}));
    // Bytes 3 to 5 are wanted, but a five-byte file ends at index 4. A partial read counts as
    // failure.
    EXPECT_FALSE(file.ReadAt(3, buffer, 3));  // runs past the end
    // Offset plus length wraps around to 0 here, so a range check on the bare sum would let it
    // through.
    EXPECT_FALSE(file.ReadAt(~0ull, buffer, 1));

    CSystemFile moved = std::move(file);
    // The open handle moves along, which leaves the source closed and the new object able to read.
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(moved.ReadAt(0, buffer, 1));
    EXPECT_EQ(buffer[0], 10);
    moved.Close();
    EXPECT_FALSE(moved.ReadAt(0, buffer, 1));
    EXPECT_FALSE(moved.OpenForRead(dir.Path() / "missing.bin"));
}

TEST(CSystemFids, FoldersOwnTheirFilesAndNameThem)
{
    CMwNodRef<CSystemFids> root = MakeMwNod<CSystemFids>();
    CSystemFids* media = root->FindOrAddFolder("Media");
    CSystemFids* texture = media->FindOrAddFolder("Texture");
    CSystemFidFile* file = texture->FindOrAddFile("Grass.dds", EAssetType::PlugBitmapSampler);
    // The second call finds the existing file, and leaving out the asset type does not reset it,
    // as the check further down shows.
    EXPECT_EQ(texture->FindOrAddFile("Grass.dds"), file);
    EXPECT_EQ(root->FindOrAddFolder("Media"), media);
    EXPECT_EQ(file->FullName(), "Media\\Texture\\Grass.dds");
    EXPECT_EQ(file->Folder(), texture);
    EXPECT_EQ(file->AssetType(), EAssetType::PlugBitmapSampler);
    // Lookup is case-sensitive, and the one below does not descend: Texture sits under Media, so
    // the root does not find it.
    EXPECT_EQ(texture->FindFile("grass.dds"), nullptr);
    EXPECT_EQ(root->FindFolder("Texture"), nullptr);

    // A file kept beyond its folder forgets the folder.
    CMwNodRef<CSystemFidFile> kept(file);
    // Drops the tree while kept still holds the file. The folder pointer must be cleared then, or
    // it would dangle, and the full name shrinks to the file's own name.
    root.Clear();
    EXPECT_EQ(kept->Folder(), nullptr);
    EXPECT_EQ(kept->FullName(), "Grass.dds");
}

}  // namespace system_files_test
