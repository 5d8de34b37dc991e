#pragma once

#include "engine/core/Types.h"
#include "engine/resources/catalog/BlockInfoAssetHandle.h"

// Base of the stores that hand out block-info asset handles; fixes how a
// handle maps to a storage index.
class BlockInfoAssetRegistry {
public:
    // InvalidEngineIndex, which no store can hold, gives the invalid handle.
    static constexpr BlockInfoAssetHandle HandleForStorageIndex(u32 storageIndex)
    {
        return BlockInfoAssetHandle{storageIndex == InvalidEngineIndex ? 0u : storageIndex + 1};
    }

    // InvalidEngineIndex for the invalid handle.
    static constexpr u32 StorageIndex(BlockInfoAssetHandle handle)
    {
        return handle.IsValid() ? handle.value - 1 : InvalidEngineIndex;
    }

protected:
    BlockInfoAssetRegistry() = default;
    ~BlockInfoAssetRegistry() = default;
};
