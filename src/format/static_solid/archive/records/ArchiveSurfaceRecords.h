#pragma once

#include "engine/core/Types.h"
#include "engine/resources/material/ResolvedMaterialDefinition.h"
#include "format/static_solid/archive/StaticSolidNodeKey.h"

#include <array>

namespace DodoFormat {

// A run of elements inside a node's decoded body.
struct ArchiveByteSpan {
    bool valid = false;
    u32 offset = 0;
    u32 count = 0;
    u32 width = 0;

    // Invalid for no elements, a width of 0 or more than 2^32 - 1 bytes.
    static constexpr ArchiveByteSpan Of(u32 offset, u32 count, u32 width)
    {
        const u64 bytes = static_cast<u64>(count) * width;
        if (count == 0 || width == 0 || bytes > 0xFFFFFFFFu) {
            return {};
        }
        return {true, offset, count, width};
    }
};

// The mesh arrays of a surface geometry: vertices (12 bytes each),
// triangles (32) and octree cells (32).
struct SurfaceGeometryArrays {
    ArchiveByteSpan vertices;
    ArchiveByteSpan triangles;
    ArchiveByteSpan cells;
};

// Pool 6: a surface node that names a geometry.
struct ArchiveSurfaceRecord {
    StaticSolidNodeKey key;  // the surface
    StaticSolidNodeKey geometry;
    u32 materialCount = 0;
    u32 referencedCount = 0;
    u32 inlineCount = 0;
};

// Pool 7: one entry of a surface's material table.
struct ArchiveSurfaceMaterialRecord {
    StaticSolidNodeKey key;  // the surface
    u32 index = 0;
    u8 referenced = 0;
    StaticSolidNodeKey material;
    u16 surfaceMaterialId = 0;
};

// Pool 8: what a material node resolves to.
struct ArchiveMaterialRecord {
    StaticSolidNodeKey key;
    ResolvedMaterialDefinition definition;
};

// Pool 9: one surface geometry.
struct ArchiveSurfaceGeometryRecord {
    StaticSolidNodeKey key;  // the geometry
    u32 shapeKind = 0;
    u16 localMaterial = 0;
    std::array<float, 6> leadingValues{};
    SurfaceGeometryArrays arrays;
};

}  // namespace DodoFormat
