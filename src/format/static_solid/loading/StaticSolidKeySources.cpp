/*
 * Forwards the block-info readers' key requests to the one key table this object was built with,
 * so that references made by either method are interned together.
 */
#include "format/static_solid/loading/StaticSolidKeySources.h"

#include "format/static_solid/loading/StaticSolidAssetKeyTable.h"

namespace DodoFormat {

StaticSolidAssetReference StaticSolidKeySources::MakeKeyForVariant(const std::string& referenceName,
                                                                   const std::string& referencePath,
                                                                   const std::string& hashedSolidName, u32 useFile)
{
    // useFile comes in as a u32, and a value other than 0 counts as true, so 2 acts like 1.
    return MakeStaticSolidAssetKeyForVariant(table_, referenceName, referencePath, hashedSolidName, useFile != 0);
}

StaticSolidAssetReference StaticSolidKeySources::MakeKey(const std::string& solidPath)
{
    return MakeStaticSolidAssetKey(table_, solidPath);
}

}  // namespace DodoFormat
