/*
 * Checks the two steps by which a reference reaches a static solid asset: a request that names a
 * source by handle, then a resolve that stores the shared asset. The handle tests pin down the
 * conversion between storage indices and handle values, including what counts as invalid.
 */
#include "engine/resources/static_solid/StaticSolidAssetReference.h"
#include "engine/resources/static_solid/StaticSolidAssetSourceRegistry.h"

#include <gtest/gtest.h>

namespace static_solid_asset_reference_test {

TEST(StaticSolidAssetSourceHandle, HandlesAndStorageIndicesRoundTrip)
{
    // Covers the first index, an ordinary one and one near the top of the 32-bit range, where
    // 0xFFFFFFFD is stored as 0xFFFFFFFE without wrapping.
    for (const u32 index : {0u, 7u, 0xFFFFFFFDu}) {
        const StaticSolidAssetSourceHandle handle = StaticSolidAssetSourceRegistry::HandleForStorageIndex(index);
        EXPECT_EQ(handle.value, index + 1);
        EXPECT_EQ(StaticSolidAssetSourceRegistry::StorageIndex(handle), index);
        EXPECT_EQ(handle, StaticSolidAssetSourceHandle::FromStorageIndex(index));
    }
    EXPECT_FALSE(StaticSolidAssetSourceHandle{}.IsValid());
    EXPECT_EQ(StaticSolidAssetSourceHandle{}.StorageIndex(), InvalidEngineIndex);
    EXPECT_FALSE(StaticSolidAssetSourceHandle::FromStorageIndex(InvalidEngineIndex).IsValid());
}

TEST(StaticSolidAssetReference, RequestNamesTheSourceWithoutAnAsset)
{
    const StaticSolidAssetReference unspecified;
    EXPECT_FALSE(unspecified.IsSpecified());
    EXPECT_EQ(unspecified.Asset(), nullptr);

    const auto source = StaticSolidAssetSourceHandle::FromStorageIndex(3);
    StaticSolidAssetReference reference = StaticSolidAssetReference::Request(source);
    EXPECT_TRUE(reference.IsSpecified());
    EXPECT_EQ(reference.Source(), source);
    EXPECT_EQ(reference.Asset(), nullptr);
    EXPECT_FALSE(StaticSolidAssetReference::Request(StaticSolidAssetSourceHandle{}).IsSpecified());
}

TEST(StaticSolidAssetReference, ResolveStoresASharedHandle)
{
    // The asset type is opaque here; any shared object stands in for it.
    auto owner = std::make_shared<int>(5);
    // The aliasing constructor shares the int's reference count but carries a different pointer.
    // That pointer is only compared in this test, not read through.
    const StaticSolidAssetHandle asset(owner, reinterpret_cast<const StaticSolidAsset*>(owner.get()));

    StaticSolidAssetReference reference = StaticSolidAssetReference::Request(StaticSolidAssetSourceHandle{1});
    reference.Resolve(asset);
    const StaticSolidAssetReference copy = reference;
    EXPECT_EQ(copy.Asset(), asset);
    // The four owners are owner, asset, reference and copy, so resolving and copying each add one
    // share.
    EXPECT_EQ(owner.use_count(), 4);
    // Resolving to null clears this reference alone; the copy made earlier holds its own share.
    reference.Resolve(nullptr);
    EXPECT_EQ(reference.Asset(), nullptr);
    EXPECT_EQ(copy.Asset(), asset);
}

}  // namespace static_solid_asset_reference_test
