#pragma once

#include "format/assets/block_info/BlockInfoSolidSources.h"

namespace DodoFormat {

class StaticSolidAssetKeyTable;

// The block-info readers' keys, interned in a repository's key table: a
// mobil's solid is named by its reference, its pack path and the hashed
// pack name its archive node is listed under.
class StaticSolidKeySources final : public BlockInfoSolidSources {
public:
    explicit StaticSolidKeySources(StaticSolidAssetKeyTable& table) : table_(table) {}

    StaticSolidAssetReference MakeKeyForVariant(const std::string& referenceName, const std::string& referencePath,
                                                const std::string& hashedSolidName, u32 useFile) override;
    StaticSolidAssetReference MakeKey(const std::string& solidPath) override;

private:
    StaticSolidAssetKeyTable& table_;
};

}  // namespace DodoFormat
