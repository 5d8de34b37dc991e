#pragma once

#include "engine/resources/system/MappedFile.h"
#include "vantorel/validation/AssetSource.h"

#include <filesystem>
#include <optional>

namespace vantorel::detail {

// The provider of an installed pack directory. Besides reading an asset
// whole it can map one: a pack is read by entry, so only the entries its
// readers take are read from disk.
struct InstalledPackDirectoryProvider {
    std::filesystem::path root;

    Result<AssetBytes> operator()(const AssetRequest& request) const;
    // The refusal, as the read gives it; a missing file maps to no bytes.
    std::optional<ValidationError> Map(const AssetRequest& request, dodo::platform::MappedFile& file) const;
};

}  // namespace vantorel::detail
