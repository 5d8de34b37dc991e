#pragma once

#include "engine/resources/static_solid/StaticSolidAssetSourceHandle.h"

// Base of the registries that hand out static solid asset source handles.
class StaticSolidAssetSourceRegistry {
public:
    static constexpr StaticSolidAssetSourceHandle HandleForStorageIndex(u32 storageIndex)
    {
        return StaticSolidAssetSourceHandle::FromStorageIndex(storageIndex);
    }

    static constexpr u32 StorageIndex(StaticSolidAssetSourceHandle handle) { return handle.StorageIndex(); }

protected:
    StaticSolidAssetSourceRegistry() = default;
    ~StaticSolidAssetSourceRegistry() = default;
};
