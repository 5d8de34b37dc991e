#pragma once

#include <memory>

class StaticSolidAsset;

// Shared, read-only access to a loaded static solid asset.
using StaticSolidAssetHandle = std::shared_ptr<const StaticSolidAsset>;
