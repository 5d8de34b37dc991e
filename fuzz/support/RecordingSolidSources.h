#pragma once

#include "format/assets/block_info/BlockInfoSolidSources.h"

// Hands out a new key for every request, so block infos build their mobils
// as they would with the static-solid side attached.
class RecordingSolidSources : public DodoFormat::BlockInfoSolidSources {
public:
    StaticSolidAssetReference MakeKeyForVariant(const std::string&, const std::string&, const std::string&,
                                                u32) override
    {
        return Next();
    }
    StaticSolidAssetReference MakeKey(const std::string&) override { return Next(); }

private:
    StaticSolidAssetReference Next() { return StaticSolidAssetReference::Request(StaticSolidAssetSourceHandle{++count_}); }

    u32 count_ = 0;
};
