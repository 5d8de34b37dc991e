#pragma once

#include "engine/core/Types.h"
#include "engine/core/gx/GxTexCoord.h"
#include "engine/core/gx/GxTexCoord4.h"
#include "engine/core/gx/GxTexCoordDimension.h"

#include <vector>

// Texture coordinates that all have the same number of components. Read
// four at a time, the components a coordinate does not hold are 1.
class GxTexCoordSet {
public:
    // Two-dimensional and empty.
    GxTexCoordSet() = default;

    // Replaces the set by count zero coordinates of the dimension. A value
    // beyond Four holds four components.
    void Create(GxTexCoordDimension dimension, u32 count);

    GxTexCoordDimension Dimension() const { return dimension_; }
    u32 Count() const;
    bool Empty() const { return Count() == 0; }

    // The coordinates of a non-empty two-dimensional set, else null.
    const GxTexCoord* Data2() const;
    GxTexCoord* Data2();

    // Throws std::out_of_range for an index not below Count.
    GxTexCoord4 Coordinate4At(u32 index) const;
    // Stores the components the dimension holds; same index rule.
    void SetCoordinate(u32 index, const GxTexCoord4& coordinate);
    void SetCoordinate(u32 index, float u, float v, float w, float q);

    // Keeps the first coordinates and appends zero ones.
    void Resize(u32 count);

    // u = u * uScale + uOffset, v = v * vScale + vOffset on every coordinate
    // of a two-dimensional set; other sets are left alone.
    void Apply2DScaleOffset(float uScale, float vScale, float uOffset, float vOffset);

private:
    u32 ComponentCount() const;
    void CheckIndex(u32 index, const char* operation) const;

    GxTexCoordDimension dimension_ = GxTexCoordDimension::Two;
    // Two-dimensional sets keep whole coordinates so Data2 can hand them out;
    // the others keep ComponentCount floats per coordinate.
    std::vector<GxTexCoord> coordinates2_;
    std::vector<float> components_;
};
