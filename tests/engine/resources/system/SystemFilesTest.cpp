#include "engine/resources/system/CSystemFids.h"
#include "engine/resources/system/CSystemFile.h"
#include "engine/resources/system/SystemFileOperations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using dodo::platform::SystemFileOperations;

class TempDir {
public:
    TempDir()
    {
        path_ = std::filesystem::temp_directory_path() / ("foundation-files-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::filesystem::path Write(const std::string& name, const std::vector<u8>& bytes) const
    {
        const std::filesystem::path file = path_ / name;
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return file;
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

TEST(SystemFileOperations, ReadsAWholeFile)
{
    const TempDir dir;
    const std::vector<u8> content = {0x47, 0x42, 0x58, 0x00, 0xFF, 0x10};
    std::vector<u8> bytes;
    ASSERT_TRUE(SystemFileOperations::ReadWholeFile(dir.Write("a.bin", content), bytes));
    EXPECT_EQ(bytes, content);

    ASSERT_TRUE(SystemFileOperations::ReadWholeFile(dir.Write("empty.bin", {}), bytes));
    EXPECT_TRUE(bytes.empty());
}

TEST(SystemFileOperations, FailuresLeaveNoBytes)
{
    const TempDir dir;
    std::vector<u8> bytes = {1, 2, 3};
    EXPECT_FALSE(SystemFileOperations::ReadWholeFile(dir.Path() / "missing.bin", bytes));
    EXPECT_TRUE(bytes.empty());

    bytes = {1, 2, 3};
    EXPECT_FALSE(SystemFileOperations::ReadWholeFile(dir.Path(), bytes));  // a directory
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(SystemFileOperations::OpenForRead(dir.Path()), SystemFileOperations::InvalidHandle);
    EXPECT_FALSE(SystemFileOperations::Read(SystemFileOperations::InvalidHandle, bytes.data(), 0));
    EXPECT_FALSE(SystemFileOperations::Size(SystemFileOperations::InvalidHandle));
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
    EXPECT_FALSE(file.ReadAt(3, buffer, 3));  // runs past the end
    EXPECT_FALSE(file.ReadAt(~0ull, buffer, 1));

    CSystemFile moved = std::move(file);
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
    EXPECT_EQ(texture->FindOrAddFile("Grass.dds"), file);
    EXPECT_EQ(root->FindOrAddFolder("Media"), media);
    EXPECT_EQ(file->FullName(), "Media\\Texture\\Grass.dds");
    EXPECT_EQ(file->Folder(), texture);
    EXPECT_EQ(file->AssetType(), EAssetType::PlugBitmapSampler);
    EXPECT_EQ(texture->FindFile("grass.dds"), nullptr);
    EXPECT_EQ(root->FindFolder("Texture"), nullptr);

    // A file kept beyond its folder forgets the folder.
    CMwNodRef<CSystemFidFile> kept(file);
    root.Clear();
    EXPECT_EQ(kept->Folder(), nullptr);
    EXPECT_EQ(kept->FullName(), "Grass.dds");
}

}  // namespace
