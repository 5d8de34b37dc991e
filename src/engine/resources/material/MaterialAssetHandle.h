#pragma once

#include "engine/core/Types.h"

// A material of the asset repository: its index + 1, 0 for none.
struct MaterialAssetHandle {
    u32 value = 0;

    static constexpr MaterialAssetHandle FromRepositoryIndex(u32 index) { return MaterialAssetHandle{index + 1u}; }

    constexpr bool IsValid() const { return value != 0; }
    constexpr u32 RepositoryIndex() const { return value - 1u; }

    friend constexpr bool operator==(MaterialAssetHandle, MaterialAssetHandle) = default;
};
