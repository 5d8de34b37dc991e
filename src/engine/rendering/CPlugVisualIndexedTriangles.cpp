/*
 * Duplicates a triangle visual with all its vertex streams and lends out its index list without
 * copying.
 */
#include "engine/rendering/CPlugVisualIndexedTriangles.h"

CPlugVisualIndexedTriangles::CPlugVisualIndexedTriangles(const CPlugVisualIndexedTriangles& source)
    : CPlugVisualIndexed(source)
{
}

CPlugVisualIndexedTriangles::~CPlugVisualIndexedTriangles() = default;

CPlugVisual* CPlugVisualIndexedTriangles::Duplicate() const
{
    return NewDuplicate(VertexStreamCount());
}

u32 CPlugVisualIndexedTriangles::GetTriangleIndexsCount(const u16** outIndices) const
{
    if (outIndices != nullptr) {
        *outIndices = indices.empty() ? nullptr : indices.data();
    }
    // Counts indices, not triangles: two triangles give 6.
    return static_cast<u32>(indices.size());
}
