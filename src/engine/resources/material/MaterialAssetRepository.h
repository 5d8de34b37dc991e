/*
 * Declares material lookup by identifier or by plain path, each returning an optional result so
 * that callers can handle a lookup without one.
 */
#pragma once

#include "engine/resources/material/ResolvedMaterialDefinition.h"

#include <optional>
#include <string_view>

// Where materials named by solids are looked up.
class MaterialAssetRepository {
public:
    virtual ~MaterialAssetRepository() = default;
    virtual std::optional<ResolvedMaterialDefinition> ResolveMaterial(std::string_view identifier) const = 0;
    virtual std::optional<ResolvedMaterialDefinition> ResolveMaterialPath(std::string_view plainPath) const = 0;

protected:
    // Protected, as are the copies, so only derived repositories can use them and no caller copies
    // through the base.
    MaterialAssetRepository() = default;
    MaterialAssetRepository(const MaterialAssetRepository&) = default;
    MaterialAssetRepository& operator=(const MaterialAssetRepository&) = default;
};
