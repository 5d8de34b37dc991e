/*
 * Adds a 16-bit index list to the 3D visual and keeps it next to the vertices that the base class
 * stores. The setters replace vertices and indices together, and index values are stored as given,
 * so the caller must keep them within the vertex count. The readers lend a pointer to the list or
 * copy it out.
 */
#include "engine/rendering/CPlugVisualIndexed.h"

#include <algorithm>
#include <utility>

CPlugVisualIndexed::CPlugVisualIndexed(const CPlugVisualIndexed& source)
    : CPlugVisual3D(source)
    , indices(source.indices)
{
}

CPlugVisualIndexed::~CPlugVisualIndexed() = default;

void CPlugVisualIndexed::ResetToEmptyVisual(int value)
{
    CPlugVisual3D::ResetToEmptyVisual(value);
}

void CPlugVisualIndexed::ReleasePtrVertexs()
{
    CPlugVisual3D::ReleasePtrVertexs();
    // Indices go together with the vertices they refer to.
    indices.clear();
}

void CPlugVisualIndexed::GetVertexIndexation(u32& outCount, const u16*& outIndices) const
{
    outCount = static_cast<u32>(indices.size());
    // The pointer is borrowed and stops being valid once the list is reallocated.
    outIndices = indices.empty() ? nullptr : indices.data();
}

CMwNodRef<CPlugVisual> CPlugVisualIndexed::Duplicate_ShareGeometryAndIndexation(u32 requestedVertexStreamCount) const
{
    return CPlugVisual::Duplicate_ShareGeometryAndIndexation(requestedVertexStreamCount);
}

int CPlugVisualIndexed::IsValidForRender() const
{
    return CPlugVisual3D::IsValidForRender() != 0 && !indices.empty() ? 1 : 0;
}

void CPlugVisualIndexed::SetVerticesAndIndices(u32 vertexCount, const GxVertex* vertices, u32 indexCount,
                                               const u16* indexList)
{
    SetVertices(vertexCount, vertices);
    if (indexCount == 0 || indexList == nullptr) {
        indices.clear();
    } else {
        indices.assign(indexList, indexList + indexCount);
    }
}

void CPlugVisualIndexed::SetOwnedGeometry(const std::vector<GxVertex>& vertices, std::vector<u16> indexList)
{
    SetOwnedVertices(vertices);
    indices = std::move(indexList);
}

void CPlugVisualIndexed::CopyIndicesTo(u16* out) const
{
    // The buffer must have room for GetVertexIndexCount() values.
    if (out != nullptr) {
        std::copy(indices.begin(), indices.end(), out);
    }
}
