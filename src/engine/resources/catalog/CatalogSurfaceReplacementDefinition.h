#pragma once

#include <string>

// A block-unit surface that a collection replaces by another.
struct CatalogSurfaceReplacementDefinition {
    std::string sourceSurfaceId;
    std::string targetSurfaceId;

    friend bool operator==(const CatalogSurfaceReplacementDefinition&,
                           const CatalogSurfaceReplacementDefinition&) = default;
};
