#pragma once

#include "engine/core/Types.h"
#include "engine/resources/static_solid/StaticSolidAssetReference.h"
#include "engine/resources/static_solid/StaticSolidAssetSourceRegistry.h"

#include <string>
#include <string_view>
#include <vector>

namespace DodoFormat {

struct StaticSolidModelRecord;

// How a block's static solid is named: a bare file name, the solid's pack
// path, the archive path its node is listed under, and a flag.
struct StaticSolidAssetSourceKey {
    std::string firstName;
    std::string secondName;
    std::string thirdName;
    bool flag = false;

    friend bool operator==(const StaticSolidAssetSourceKey&, const StaticSolidAssetSourceKey&) = default;
};

// The ordered, interned keys of a repository; key i has source handle i + 1.
class StaticSolidAssetKeyTable : public StaticSolidAssetSourceRegistry {
public:
    // The reference to the key's handle, the key being added when it is new.
    // A key without a third name, a full table or an allocation failure
    // gives an unspecified reference.
    StaticSolidAssetReference Intern(StaticSolidAssetSourceKey key);

    u32 Count() const { return static_cast<u32>(keys_.size()); }
    // The key a reference names, or null.
    const StaticSolidAssetSourceKey* KeyOf(const StaticSolidAssetReference& reference) const;
    // The key's names (empty when the reference names no key) and flag.
    const std::string& FirstName(const StaticSolidAssetReference& reference) const;
    const std::string& SecondName(const StaticSolidAssetReference& reference) const;
    const std::string& ThirdName(const StaticSolidAssetReference& reference) const;
    bool Flag(const StaticSolidAssetReference& reference) const;

private:
    std::vector<StaticSolidAssetSourceKey> keys_;
};

StaticSolidAssetReference InternStaticSolidAssetSource(StaticSolidAssetKeyTable& table, StaticSolidAssetSourceKey key);
// A solid named by its archive path alone: ("", name, name, flag set).
StaticSolidAssetReference MakeStaticSolidAssetKey(StaticSolidAssetKeyTable& table, std::string_view name);
StaticSolidAssetReference MakeStaticSolidAssetKeyForVariant(StaticSolidAssetKeyTable& table, std::string_view first,
                                                            std::string_view second, std::string_view third,
                                                            bool flag);

// A record whose scene object is "Warp" uses the warp prototype of its asset.
bool IsWarpModel(const StaticSolidModelRecord& record);

}  // namespace DodoFormat
