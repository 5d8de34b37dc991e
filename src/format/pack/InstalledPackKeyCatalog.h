#pragma once

#include "engine/core/Types.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace DodoFormat {

// The decoded key catalog of an installed game: per pack its name and key.
class InstalledPackKeyCatalog {
public:
    struct Entry {
        std::string name;
        std::array<u8, 16> key{};
    };

    InstalledPackKeyCatalog() = default;
    ~InstalledPackKeyCatalog();
    InstalledPackKeyCatalog(const InstalledPackKeyCatalog&) = delete;
    InstalledPackKeyCatalog& operator=(const InstalledPackKeyCatalog&) = delete;

    // Authenticates and decodes a catalog file. An empty authentication key
    // stands for the default one. On failure the catalog holds no pack.
    bool LoadFromMemory(const void* data, std::size_t size, std::string_view authenticationKey = {});

    // The pack of that name, compared without regard to ASCII case; null when absent.
    const Entry* FindPack(std::string_view name) const;

    const std::vector<Entry>& Entries() const { return entries_; }
    bool IsLoaded() const { return loaded_; }

private:
    void Clear();

    std::vector<Entry> entries_;
    bool loaded_ = false;
};

}  // namespace DodoFormat
