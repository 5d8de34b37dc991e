#pragma once

#include "engine/core/Types.h"
#include "support/pack/PackWriter.h"

#include <filesystem>
#include <string>
#include <vector>

namespace gametest {

// A synthetic installed game on disk: a fresh temporary Packs directory with
// a key catalog ("packlist.dat") and the packs added to it, removed again
// when the object goes.
class InstalledGameFolder {
public:
    InstalledGameFolder();
    ~InstalledGameFolder();
    InstalledGameFolder(const InstalledGameFolder&) = delete;
    InstalledGameFolder& operator=(const InstalledGameFolder&) = delete;

    // The pack is written as "<name>.pak" with a key of its own in the catalog.
    void AddPack(std::string name, const testpack::PackWriter& pack);
    // Any file, as given (for damaged catalogs or packs).
    void WriteFile(const std::string& fileName, const std::vector<u8>& bytes) const;
    // Writes the catalog of the packs added so far and every pack.
    void Write() const;

    const std::filesystem::path& PacksDirectory() const { return directory_; }
    // The directory as the library takes it (UTF-8).
    std::string PacksDirectoryText() const;

private:
    struct Pack {
        std::string name;
        std::vector<u8> bytes;
        testpack::PackKey key;
    };

    std::filesystem::path directory_;
    std::vector<Pack> packs_;
};

}  // namespace gametest
