/*
 * Gathers packs in memory and lays them out as files in a temporary directory owned by the object.
 * AddPack builds a pack's bytes at once, so later changes to the writer do not reach them, and
 * Write puts the kept bytes and a catalog with their keys on disk. Write replaces files of the
 * same name, so a deliberately damaged file must be written after it.
 */
#include "support/game/InstalledGameFolder.h"

#include "support/pack/KeyCatalogWriter.h"

#include <atomic>
#include <fstream>
#include <unistd.h>

namespace gametest {

namespace {

std::filesystem::path FreshDirectory()
{
    static std::atomic<u32> counter{0};
    // The process id separates test processes running side by side, the counter separates objects
    // within one process.
    const std::string name = "quenwick-game-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

}  // namespace

InstalledGameFolder::InstalledGameFolder() : directory_(FreshDirectory()) {}

InstalledGameFolder::~InstalledGameFolder()
{
    std::error_code ignored;
    // The error_code form reports a failed removal without throwing from the destructor.
    std::filesystem::remove_all(directory_, ignored);
}

void InstalledGameFolder::AddPack(std::string name, const testpack::PackWriter& pack)
{
    // The size before the push is the new pack's index, giving seeds 17, 40, 63; the cast wraps,
    // and seeds first repeat after 256 packs.
    const testpack::PackKey key = testpack::MakePackKey(static_cast<u8>(17 + 23 * packs_.size()));
    packs_.push_back({std::move(name), pack.Build(key), key});
}

void InstalledGameFolder::WriteFile(const std::string& fileName, const std::vector<u8>& bytes) const
{
    std::ofstream out(directory_ / fileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void InstalledGameFolder::Write() const
{
    testpack::KeyCatalogWriter catalog;
    for (const Pack& pack : packs_) {
        catalog.AddPack(pack.name, pack.key);
        WriteFile(pack.name + ".pak", pack.bytes);
    }
    WriteFile("packlist.dat", catalog.Build());
}

std::string InstalledGameFolder::PacksDirectoryText() const
{
    const std::u8string text = directory_.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace gametest
