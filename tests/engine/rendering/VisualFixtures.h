#pragma once

#include "engine/rendering/CPlugVisual.h"
#include "engine/rendering/CPlugVisual3D.h"
#include "engine/rendering/CPlugVisualIndexedTriangles.h"

#include <utility>
#include <vector>

// Test visuals that fill their protected arrays directly, as the archive
// readers' own subclasses do.
namespace visual_fixtures {

class TestVisual : public CPlugVisual {
public:
    using CPlugVisual::texCoordSets;
    using CPlugVisual::skinData;
};

class TestVisual3D : public CPlugVisual3D {
public:
    using CPlugVisual::skinData;
    using CPlugVisual::texCoordSets;
    using CPlugVisual3D::binormals;
    using CPlugVisual3D::colors;
    using CPlugVisual3D::normals;
    using CPlugVisual3D::positions;
    using CPlugVisual3D::shaders;
    using CPlugVisual3D::tangents;
};

// Derived from the indexed-triangle visual like the static-solid one; its own
// field is lost by duplication.
class TestTrianglesVisual : public CPlugVisualIndexedTriangles {
public:
    using CPlugVisual::texCoordSets;
    using CPlugVisual3D::positions;
    using CPlugVisual3D::tangents;
    using CPlugVisualIndexed::indices;
    int extra = 42;
};

inline GxTexCoordSet TwoDimensionalSet(std::vector<GxTexCoord4> coordinates)
{
    GxTexCoordSet set;
    set.Create(GxTexCoordDimension::Two, static_cast<u32>(coordinates.size()));
    for (u32 i = 0; i < coordinates.size(); ++i) {
        set.SetCoordinate(i, coordinates[i]);
    }
    return set;
}

inline GxVertex Vertex(GmVec3 position, GmVec3 normal = {}, std::array<float, 4> color = {})
{
    GxVertex vertex;
    vertex.position = position;
    vertex.normal = normal;
    vertex.color = color;
    return vertex;
}

}  // namespace visual_fixtures
