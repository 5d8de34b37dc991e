/*
 * Stores each distinct source key once and hands out references that stand for its position in the
 * vector. The MakeStaticSolidAssetKey helpers build a key and pass it to Intern, which returns the
 * existing handle or appends the key; the accessors go back from a reference to the key through
 * KeyOf. Keys are not removed or reordered here, so a handle keeps its meaning as the table grows.
 */
#include "format/static_solid/loading/StaticSolidAssetKeyTable.h"

#include "format/static_solid/archive/StaticSolidModelList.h"

#include <limits>
#include <new>

namespace DodoFormat {

namespace static_solid_asset_key_table_detail {

// The name accessors return references, so they need a string that outlives the call when there is
// no key.
const std::string kNoKeyName;

}  // namespace static_solid_asset_key_table_detail

StaticSolidAssetReference StaticSolidAssetKeyTable::Intern(StaticSolidAssetSourceKey key)
{
    if (key.thirdName.empty()) {
        return {};
    }
    // Equality covers the flag as well as the names, so two keys that differ only in the flag get
    // separate handles. The search is linear in the number of keys.
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i] == key) {
            return StaticSolidAssetReference::Request(HandleForStorageIndex(static_cast<u32>(i)));
        }
    }
    if (keys_.size() >= std::numeric_limits<u32>::max()) {
        return {};
    }
    try {
        keys_.push_back(std::move(key));
    } catch (const std::bad_alloc&) {
        return {};
    }
    return StaticSolidAssetReference::Request(HandleForStorageIndex(static_cast<u32>(keys_.size() - 1)));
}

const StaticSolidAssetSourceKey* StaticSolidAssetKeyTable::KeyOf(const StaticSolidAssetReference& reference) const
{
    const u32 index = StorageIndex(reference.Source());
    // The pointer goes into the vector, so a later Intern that adds a key can leave it dangling.
    return index < keys_.size() ? &keys_[index] : nullptr;
}

const std::string& StaticSolidAssetKeyTable::FirstName(const StaticSolidAssetReference& reference) const
{
    const StaticSolidAssetSourceKey* key = KeyOf(reference);
    return key != nullptr ? key->firstName : static_solid_asset_key_table_detail::kNoKeyName;
}

const std::string& StaticSolidAssetKeyTable::SecondName(const StaticSolidAssetReference& reference) const
{
    const StaticSolidAssetSourceKey* key = KeyOf(reference);
    return key != nullptr ? key->secondName : static_solid_asset_key_table_detail::kNoKeyName;
}

const std::string& StaticSolidAssetKeyTable::ThirdName(const StaticSolidAssetReference& reference) const
{
    const StaticSolidAssetSourceKey* key = KeyOf(reference);
    return key != nullptr ? key->thirdName : static_solid_asset_key_table_detail::kNoKeyName;
}

bool StaticSolidAssetKeyTable::Flag(const StaticSolidAssetReference& reference) const
{
    const StaticSolidAssetSourceKey* key = KeyOf(reference);
    return key != nullptr && key->flag;
}

StaticSolidAssetReference InternStaticSolidAssetSource(StaticSolidAssetKeyTable& table, StaticSolidAssetSourceKey key)
{
    return table.Intern(std::move(key));
}

StaticSolidAssetReference MakeStaticSolidAssetKey(StaticSolidAssetKeyTable& table, std::string_view name)
{
    // A name of "a" becomes ("", "a", "a", true); an empty name is turned down by Intern, as the
    // third name is then empty.
    return MakeStaticSolidAssetKeyForVariant(table, "", name, name, true);
}

StaticSolidAssetReference MakeStaticSolidAssetKeyForVariant(StaticSolidAssetKeyTable& table, std::string_view first,
                                                            std::string_view second, std::string_view third, bool flag)
{
    StaticSolidAssetSourceKey key;
    try {
        key.firstName.assign(first);
        key.secondName.assign(second);
        key.thirdName.assign(third);
    } catch (const std::bad_alloc&) {
        return {};
    }
    key.flag = flag;
    return table.Intern(std::move(key));
}

bool IsWarpModel(const StaticSolidModelRecord& record)
{
    return record.sceneObjectId == "Warp";
}

}  // namespace DodoFormat
