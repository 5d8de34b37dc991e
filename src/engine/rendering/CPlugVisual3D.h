#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmVec3.h"
#include "engine/core/math/GmVec4.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/rendering/CPlugVisual.h"
#include "engine/rendering/vertex_attribute/EPlugVertexTangent.h"

#include <vector>

// A visual with classic per-attribute arrays and a shader list. The arrays
// need not have equal lengths: positions decide the vertex count when there
// are no streams, the others are used where they reach.
class CPlugVisual3D : public CPlugVisual {
public:
    CPlugVisual3D() = default;
    CPlugVisual3D(const CPlugVisual3D& source);
    ~CPlugVisual3D() override;

    void ResetToEmptyVisual(int) override;
    void ComputeBoundingBox(u32 flags, const CPlugVisual* subVisual) override;
    int ComputeTangents(u32 texCoordSetIndex, int, int computeTangents, int computeBinormals) override;
    void SetVertexCount(u32 count) override;
    u32 GetTotalVertexCount() const override;
    void GetTotalVertexs(GxVertex* out) const override;
    u32 GetBytePerVertex() const override;
    SPlugVDcls VStreamOrClassic_GetPlugVDcls() const override;
    const CFastBuffer<GxVertex>* GetVertexsAll(int wantPositions, int wantNormals, int wantColors) const override;
    std::vector<GxVertex> CanonicalVertices(int wantPositions, int wantNormals, int wantColors) const override;
    void CopyGeometry(const CPlugVisual* source, const u16* remap) override;
    int IsValidForRender() const override;

    // Slots added by this class.
    virtual void TransformByGmIso4(const GmIso4& iso);
    virtual void ReleasePtrVertexs();
    // Count 0 or null vertices empties positions, normals and colours.
    virtual void SetVertices(u32 count, const GxVertex* vertices);
    virtual u32 GetTexCoordSize() const { return GetTotalVertexCount(); }

    void SetOwnedVertices(const std::vector<GxVertex>& vertices);
    // Flips the sign bit of every normal component (0 becomes -0).
    void NegNormals();
    // Raises positions above half a square by variantIndex squares.
    void TranslatePylonGeometry(u32 variantIndex, float squareHeight);

    // Stream data when the visual has streams, else the classic array; the
    // out stream, when given, receives the stream found.
    const GmVec3* VStreamOrClassic_GetTangents(EPlugVertexTangent which, CPlugVertexStream** outStream) const;

    u32 TangentCount() const { return static_cast<u32>(tangents.size()); }
    u32 BinormalCount() const { return static_cast<u32>(binormals.size()); }
    u32 ShaderCount() const { return static_cast<u32>(shaders.size()); }

    const std::vector<GmVec3>& Positions() const { return positions; }
    const std::vector<GmVec3>& Normals() const { return normals; }
    const std::vector<GmVec4>& Colors() const { return colors; }
    const std::vector<GmVec3>& Tangents() const { return tangents; }
    const std::vector<GmVec3>& Binormals() const { return binormals; }
    const std::vector<CMwNodRef<CMwNod>>& Shaders() const { return shaders; }

protected:
    friend class CPlugVisual;
    friend class CPlugVertexStream;

    std::vector<GmVec3> positions;
    std::vector<GmVec3> normals;
    std::vector<GmVec4> colors;
    std::vector<GmVec3> tangents;
    std::vector<GmVec3> binormals;
    std::vector<CMwNodRef<CMwNod>> shaders;
};
