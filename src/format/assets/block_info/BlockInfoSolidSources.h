#pragma once

#include "engine/core/Types.h"
#include "engine/resources/static_solid/StaticSolidAssetReference.h"

#include <string>

namespace DodoFormat {

// Hands out the static solid asset keys of block mobils; the static-solid
// side implements it over its key table. A reference stays unspecified when
// no key can be made.
class BlockInfoSolidSources {
public:
    virtual ~BlockInfoSolidSources() = default;

    virtual StaticSolidAssetReference MakeKeyForVariant(const std::string& referenceName,
                                                        const std::string& referencePath,
                                                        const std::string& hashedSolidName, u32 useFile) = 0;
    virtual StaticSolidAssetReference MakeKey(const std::string& solidPath) = 0;

protected:
    BlockInfoSolidSources() = default;
    BlockInfoSolidSources(const BlockInfoSolidSources&) = default;
    BlockInfoSolidSources& operator=(const BlockInfoSolidSources&) = default;
};

}  // namespace DodoFormat
