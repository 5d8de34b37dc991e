#pragma once

#include "engine/core/Types.h"
#include "engine/rendering/CPlugVisual3D.h"

#include <vector>

// A 3D visual with a 16-bit index list, so at most 65536 vertices can be
// addressed by index.
class CPlugVisualIndexed : public CPlugVisual3D {
public:
    CPlugVisualIndexed() = default;
    CPlugVisualIndexed(const CPlugVisualIndexed& source);
    ~CPlugVisualIndexed() override;

    void ResetToEmptyVisual(int) override;
    void GetVertexIndexation(u32& outCount, const u16*& outIndices) const override;
    u32 GetVertexIndexCount() const override { return static_cast<u32>(indices.size()); }
    CMwNodRef<CPlugVisual> Duplicate_ShareGeometryAndIndexation(u32 requestedVertexStreamCount) const override;
    int IsValidForRender() const override;
    void ReleasePtrVertexs() override;

    // Copies indexCount indices; none when indexCount is 0 or indices null.
    void SetVerticesAndIndices(u32 vertexCount, const GxVertex* vertices, u32 indexCount, const u16* indices);
    void SetOwnedGeometry(const std::vector<GxVertex>& vertices, std::vector<u16> indexList);
    void CopyIndicesTo(u16* out) const;

    const std::vector<u16>& Indices() const { return indices; }

protected:
    friend class CPlugVisual;

    std::vector<u16> indices;
};
