#pragma once

#include "engine/core/Types.h"

// Names one static solid asset source of a registry: storage index + 1;
// 0 names no source.
struct StaticSolidAssetSourceHandle {
    u32 value = 0;

    // InvalidEngineIndex, which no registry can hold, gives no source.
    static constexpr StaticSolidAssetSourceHandle FromStorageIndex(u32 storageIndex)
    {
        return StaticSolidAssetSourceHandle{storageIndex == InvalidEngineIndex ? 0u : storageIndex + 1};
    }

    constexpr bool IsValid() const { return value != 0; }
    // InvalidEngineIndex for no source.
    constexpr u32 StorageIndex() const { return IsValid() ? value - 1 : InvalidEngineIndex; }

    friend constexpr bool operator==(StaticSolidAssetSourceHandle, StaticSolidAssetSourceHandle) = default;
};
