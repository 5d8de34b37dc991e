#pragma once

#include "vantorel/validation/ValidationError.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// The whole content of one asset.
using AssetBytes = std::vector<std::uint8_t>;

struct AssetRequest {
    // A normalized relative identifier, such as "packlist.dat" or "Vudiriz.pak".
    std::string identifier;
    // The most bytes the caller takes: what the asset's format allows. A
    // provider refuses a larger asset without reading it.
    std::uint64_t maximumSize = UINT64_MAX;
};

// Maps an identifier to the asset's bytes. A missing asset is a failure or
// empty bytes; a provider may also throw, which the library catches.
using AssetProvider = std::function<Result<AssetBytes>(const AssetRequest&)>;

// A portable relative identifier: not empty, no leading or trailing '/', no
// '\' or NUL, no drive letter and colon at the start, and no empty, "." or
// ".." segment. Providers refuse anything else.
bool IsNormalizedAssetIdentifier(std::string_view identifier) noexcept;

namespace detail {
struct PhysicsSandboxAssetSourceAccess;
}

// The move-only handle of one asset provider. A validation context or a
// sandbox consumes it; a moved-from source is empty and refused by both.
class AssetSource {
public:
    struct Impl;

    explicit AssetSource(std::unique_ptr<Impl> impl) noexcept;
    AssetSource(AssetSource&&) noexcept;
    AssetSource& operator=(AssetSource&&) noexcept;
    AssetSource(const AssetSource&) = delete;
    AssetSource& operator=(const AssetSource&) = delete;
    ~AssetSource();

private:
    friend struct detail::PhysicsSandboxAssetSourceAccess;

    std::unique_ptr<Impl> impl_;
};

Result<AssetSource> CreateAssetSource(AssetProvider provider) noexcept;

// The installed-pack source over a directory holding the game's files
// ("packlist.dat" and the ".pak" files). Identifiers that are not
// normalized are refused with reason InvalidAssetIdentifier; a file that is
// not a regular file, or larger than the request takes, with reason
// AssetProviderFailed. A missing file gives no bytes.
Result<AssetSource> OpenInstalledPackDirectory(std::string_view directory) noexcept;

}  // namespace vantorel
