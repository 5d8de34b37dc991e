#pragma once

#include "engine/core/Types.h"

// Names one block-info asset of a registry: storage index + 1; 0 is invalid.
struct BlockInfoAssetHandle {
    u32 value = 0;

    constexpr bool IsValid() const { return value != 0; }
    friend constexpr bool operator==(BlockInfoAssetHandle, BlockInfoAssetHandle) = default;
};
